// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace travolinde {

// A request that work under way end early: raised on one thread, looked at by the threads
// doing the work, every few milliseconds. Every search that runs beside the thread that owns
// the console (MAESTRO's, its thinking ahead, the analysis ahead, the arena's) stops on one.
class StopRequest {
public:
    StopRequest() = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    void request() noexcept { raised_.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return raised_.load(std::memory_order_relaxed); }
    // Down again for the next piece of work; only while no thread looks at it.
    void reset() noexcept { raised_.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> raised_ {false};
};

// Starts `body` on a new thread that takes no asynchronous signals, so that the program's
// signal handlers (Ctrl-C, Ctrl-Z, fg, a window change) keep running on the thread that owns
// the console. Throws std::system_error as std::thread does.
std::thread signalFreeThread(std::function<void()> body);

// Threads that work on one thing together and end together. Their owner raises `stop` and
// joins them on every way out of its scope, exceptions included: the destructor does both
// for any thread still running. A body that throws ends its own thread and raises `stop`;
// join() hands the first such exception on to the owner.
class ThreadGroup {
public:
    explicit ThreadGroup(StopRequest& stop)
        : stop_(stop)
    {
    }
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup();

    // Starts `body` on a signal-free thread. False when the system has no thread, or no memory
    // for one, to give: `body` is then not run.
    bool start(std::function<void()> body);

    // Raises the stop request, waits for every thread, then rethrows the first exception a
    // body threw, if any.
    void join();

private:
    void joinAll() noexcept;

    StopRequest& stop_;
    std::vector<std::thread> threads_;
    std::mutex failureLock_;
    std::exception_ptr failure_;
};

} // namespace travolinde
