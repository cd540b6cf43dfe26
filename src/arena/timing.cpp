// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace travolinde::arena {

namespace {

// The times are binned from 10 ns upward, each bin half a per cent wider than the one
// before; 4800 bins reach past a minute.
constexpr double kFirstBin = 1e-8;
constexpr double kBinGrowth = 1.005;
constexpr int kBins = 4800;

} // namespace

MoveTimes::MoveTimes()
    : bins(kBins, 0)
{
}

void MoveTimes::add(double seconds)
{
    int bin = 0;
    if (seconds > kFirstBin)
        bin = std::min(
            kBins - 1, static_cast<int>(std::log(seconds / kFirstBin) / std::log(kBinGrowth)));
    ++bins[bin];
    ++count;
    maximum = std::max(maximum, seconds);
}

double MoveTimes::quantile(double q) const
{
    if (count == 0)
        return 0.0;
    // The smallest time that at least a share q of the moves do not exceed.
    const auto rank = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(q * static_cast<double>(count))));
    std::int64_t seen = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        seen += bins[bin];
        if (seen >= rank) {
            // The middle of the bin, never beyond the longest move.
            const double middle = kFirstBin * std::pow(kBinGrowth, bin + 0.5);
            return std::min(middle, maximum);
        }
    }
    return maximum;
}

Answer TimedPlayer::choose(const Match& match, Side side, bool opening, MatchObserver& observer)
{
    const auto start = std::chrono::steady_clock::now();
    const Answer answer = inner_.choose(match, side, opening, observer);
    const double spent
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds_ += spent;
    last_ = spent;
    if (times_)
        (opening ? times_->start : times_->turns).add(spent);
    return answer;
}

Answer SlowPlayer::choose(const Match& match, Side side, bool opening, MatchObserver& observer)
{
    using Clock = std::chrono::steady_clock;
    const auto asked = Clock::now();
    const Answer answer = inner_.choose(match, side, opening, observer);
    if (think_.seconds > 0.0 && (opening || !think_.startOnly))
        std::this_thread::sleep_until(asked
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(think_.seconds)));
    return answer;
}

} // namespace travolinde::arena
