#include "engine/background_worker.h"

#include <system_error>
#include <utility>

namespace travolinde {

bool BackgroundWorker::start(Job job)
{
    stop();
    stop_.store(false);
    try {
        thread_ = std::thread([this, job = std::move(job)] { job(stop_); });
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
