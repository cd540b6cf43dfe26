// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads.h"

#include <exception>
#include <functional>
#include <thread>

namespace travolinde {

// One job at a time on a thread of its own, for work done while the program waits on
// something else (a person's key). The job is handed a stop request and must look at it
// often, every few milliseconds: stop() raises it and returns once the job has ended. A
// worker never touches the console and takes no signals. A job that throws ends there; the
// next stop() or start() hands its exception on to the worker's owner.
class BackgroundWorker {
public:
    using Job = std::function<void(const StopRequest& stop)>;

    BackgroundWorker() = default;
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;
    // Stops the job and waits for it; an exception it threw is dropped, as nobody is left
    // to hear of it.
    ~BackgroundWorker() { join(); }

    // Stops the job under way, if any, then starts `job`. False when the system has no
    // thread to give: the job is then not run at all.
    bool start(Job job);

    // Raises the stop request and waits for the job to end, then rethrows what the job
    // threw, if it did; nothing when no job runs.
    void stop();

private:
    void join() noexcept;

    StopRequest stop_;
    std::thread thread_;
    // What the job threw; written by the job's thread before it ends, read after the join.
    std::exception_ptr failure_;
};

} // namespace travolinde
