// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/threads.h"

#include <new>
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
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
#endif
}

ThreadGroup::~ThreadGroup()
{
    joinAll();
}

bool ThreadGroup::start(std::function<void()> body)
{
    try {
        // The room first: a thread that has started can no longer be dropped (destroying a
        // joinable std::thread ends the program), so nothing may fail after it starts.
        threads_.reserve(threads_.size() + 1);
        threads_.push_back(signalFreeThread([this, body = std::move(body)] {
            try {
                body();
            } catch (...) {
                const std::lock_guard lock(failureLock_);
                if (!failure_)
                    failure_ = std::current_exception();
                stop_.request();
            }
        }));
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ThreadGroup::join()
{
    joinAll();
    // No lock is needed: joinAll() has ended the threads that write failure_. The exchange empties
    // it, so a second join() does not throw again.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void ThreadGroup::joinAll() noexcept
{
    // A group already joined leaves the stop alone, so the destructor after join() does not raise
    // a request the owner has since reset.
    if (threads_.empty())
        return;
    stop_.request();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

} // namespace travolinde
