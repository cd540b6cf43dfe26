// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/background_worker.h"

#include <system_error>
#include <utility>

namespace travolinde {

bool BackgroundWorker::start(Job job)
{
    // The old job must have ended before its stop request is reset, or it could miss the request
    // and run on; a failure it left is rethrown here, before `job` starts.
    stop();
    stop_.reset();
    try {
        thread_ = signalFreeThread([this, job = std::move(job)] {
            try {
                job(stop_);
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void BackgroundWorker::stop()
{
    join();
    // The exchange empties failure_ first, so one failure is thrown once.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundWorker::join() noexcept
{
    if (!thread_.joinable())
        return;
    stop_.request();
    thread_.join();
}

} // namespace travolinde
