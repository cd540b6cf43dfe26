// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/search_clock.h"

#include "platform/running_clock.h"

namespace travolinde::solver {

namespace {

// Puts the program's running time behind the SearchClock interface and holds a solve to its
// limits: the constructor fixes the deadline and first tick from its own moment, and spent() is
// then polled with the node count.
class ProgramClock final : public SearchClock {
public:
    std::chrono::nanoseconds now() const override { return RunningClock::now().time_since_epoch(); }
};

} // namespace

const SearchClock& runningClock()
{
    static const ProgramClock clock;
    return clock;
}

SearchLimits::SearchLimits(const SearchClock& clock, std::optional<std::chrono::nanoseconds> budget,
    std::uint64_t nodeBudget, const std::function<void()>* tick, std::chrono::nanoseconds tickEvery)
    : clock_(clock)
    , timed_(budget.has_value())
    , nodeBudget_(nodeBudget)
    , tick_(tick != nullptr && *tick ? tick : nullptr)
    , tickEvery_(tickEvery)
{
    const auto now = clock_.now();
    if (timed_)
        deadline_ = now + *budget;
    nextTick_ = now + tickEvery_;
}

bool SearchLimits::spent(std::uint64_t nodes)
{
    if (!timed_ && !tick_ && nodeBudget_ == 0)
        return false;
    const auto now = clock_.now();
    const bool over = (timed_ && now >= deadline_) || (nodeBudget_ != 0 && nodes >= nodeBudget_);
    // The next tick is counted from now, so a late look gives one tick, not a burst: every 100 ms,
    // looked at 250, next due at 350.
    if (tick_ && now >= nextTick_) {
        nextTick_ = now + tickEvery_;
        (*tick_)();
    }
    return over;
}

} // namespace travolinde::solver
