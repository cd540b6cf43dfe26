#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace travolinde {

// Starts `body` on a new thread that takes no asynchronous signals, so that the program's
// signal handlers (Ctrl-C, Ctrl-Z, fg, a window change) keep running on the thread that owns
// the console. Throws std::system_error as std::thread does.
std::thread signalFreeThread(std::function<void()> body);

// One job at a time on a thread of its own, for work done while the program waits on
// something else (a person's key). The job is handed a stop flag and must look at it often,
// every few milliseconds: stop() raises it and returns once the job has ended. A worker never
// touches the console and takes no signals.
class BackgroundWorker {
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    BackgroundWorker() = default;
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;
    ~BackgroundWorker() { stop(); }

    // Stops the job under way, if any, then starts `job`. False when the system has no
    // thread to give: the job is then not run at all.
    bool start(Job job);

    // Raises the stop flag and waits for the job to end; nothing when no job runs.
    void stop();

    // A job was started and not stopped yet (it may have ended by itself).
    bool running() const { return thread_.joinable(); }

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

} // namespace travolinde
