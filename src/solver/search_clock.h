// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace travolinde::solver {

// The time a search is given is measured on one of these. The time the program runs is the
// default (see RunningClock: Ctrl-Z to `fg` does not count); a test may hand in its own.
class SearchClock {
public:
    virtual ~SearchClock() = default;
    // Time since any fixed start of this clock's own; never goes back.
    virtual std::chrono::nanoseconds now() const = 0;
};

// The steady clock less the time the program spent stopped.
const SearchClock& runningClock();

// How one solve ends early and how it shows it is still working, as its main thread sees it:
// a deadline on a clock, a number of nodes, and a tick for a front end. Looked at every
// thousand nodes or so; the clock is read only when there is a deadline or a tick.
class SearchLimits {
public:
    SearchLimits(const SearchClock& clock, std::optional<std::chrono::nanoseconds> budget,
        std::uint64_t nodeBudget, const std::function<void()>* tick,
        std::chrono::nanoseconds tickEvery);

    // Whether the search, `nodes` into it, has spent what it was given; calls the tick on
    // the way when one is due.
    bool spent(std::uint64_t nodes);

private:
    const SearchClock& clock_;
    bool timed_ = false;
    std::chrono::nanoseconds deadline_ {};
    std::uint64_t nodeBudget_ = 0;
    const std::function<void()>* tick_ = nullptr;
    std::chrono::nanoseconds tickEvery_ {};
    std::chrono::nanoseconds nextTick_ {};
};

} // namespace travolinde::solver
