// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Time the program runs: the steady clock less the time the program spent stopped, from
// Ctrl-Z to `fg`, so that a search's budget is not spent while nothing can search.

#include <chrono>
#include <cstdint>

namespace travolinde {

struct RunningClock {
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::steady_clock::time_point;
    static constexpr bool is_steady = true;

    // The steady clock's time less every stop noted so far.
    static time_point now() noexcept;
};

// Adds a stop of the program to the time RunningClock leaves out. Lock-free, so that the
// handler of the stop signal may call it.
void noteStoppedTime(std::int64_t nanoseconds) noexcept;

} // namespace travolinde
