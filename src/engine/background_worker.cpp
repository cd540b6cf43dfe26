/*
 * Runs one stoppable job at a time on a thread made with signals blocked. Each start first stops
 * and joins the previous job, so stop_ and thread_ serve a single job.
 */
#include "engine/background_worker.h"

#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <csignal>
#include <pthread.h>
#endif

namespace travolinde {

std::thread signalFreeThread(std::function<void()> body)
{
#if defined(_WIN32)
    return std::thread(std::move(body));
#else
    // A new thread starts with its creator's signal mask: all blocked while it is made.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread thread(std::move(body));
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return thread;
    } catch (...) {
        // The caller's mask must come back on failure too, or its thread would keep its signals
        // blocked.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
#endif
}

bool BackgroundWorker::start(Job job)
{
    // Joining comes first: clearing the flag earlier could let the old job run on, and assigning
    // to a joinable std::thread terminates the program.
    stop();
    stop_.store(false);
    try {
        thread_ = signalFreeThread([this, job = std::move(job)] { job(stop_); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void BackgroundWorker::stop()
{
    if (!thread_.joinable())
        return;
    stop_.store(true);
    thread_.join();
}

} // namespace travolinde
