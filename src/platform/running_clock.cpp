// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/running_clock.h"

#include <atomic>

namespace travolinde {

namespace {

// Keeps one total of stopped time, which noteStoppedTime() adds to and now() takes off the steady
// clock at each reading.
std::atomic<std::int64_t> stoppedNanoseconds {0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

} // namespace

RunningClock::time_point RunningClock::now() noexcept
{
    return std::chrono::steady_clock::now()
        - std::chrono::duration_cast<duration>(
            std::chrono::nanoseconds(stoppedNanoseconds.load(std::memory_order_relaxed)));
}

void noteStoppedTime(std::int64_t nanoseconds) noexcept
{
    // A zero or negative span is dropped, so the total never shrinks.
    if (nanoseconds > 0)
        stoppedNanoseconds.fetch_add(nanoseconds, std::memory_order_relaxed);
}

} // namespace travolinde
