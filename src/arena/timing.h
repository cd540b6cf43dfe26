// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The time players take to choose their letters.

#include "engine/player.h"

#include <cstdint>
#include <vector>

namespace travolinde::arena {

// Times of single moves, kept in narrow logarithmic bins so that a run of any length needs
// the same memory; the quantiles are good to half a per cent, the maximum is exact.
struct MoveTimes {
    MoveTimes();
    void add(double seconds);
    double quantile(double q) const; // seconds; 0 when empty
    std::int64_t count = 0;
    double maximum = 0.0;
    std::vector<std::int64_t> bins;
};

// A level's times, its start letters apart from the letters of the turns: the two are
// searched under different budgets.
struct LevelTimes {
    MoveTimes start;
    MoveTimes turns;
};

// A player timed by a clock: every answer adds its time to `seconds`, and to `times` when
// given, as a start letter or a letter of a turn.
class TimedPlayer final : public ForwardingPlayer {
public:
    TimedPlayer(Player& inner, double& seconds, LevelTimes* times = nullptr)
        : ForwardingPlayer(inner)
        , seconds_(seconds)
        , times_(times)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;
    // The time of the last answer, 0 before the first.
    double lastSeconds() const { return last_; }

private:
    double& seconds_;
    LevelTimes* times_;
    double last_ = 0.0;
};

// Time the opponent takes over a letter, as a person would: its answer is worked out at once,
// then the arena waits out the rest while the computer may think on it.
struct ThinkTime {
    double seconds = 0.0;
    bool startOnly = false; // over its start letter only
};

// A player that takes its time: the answer as soon as it is known, handed over once the
// thinking time since the question has passed.
class SlowPlayer final : public ForwardingPlayer {
public:
    SlowPlayer(Player& inner, const ThinkTime& think)
        : ForwardingPlayer(inner)
        , think_(think)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;

private:
    ThinkTime think_;
};

} // namespace travolinde::arena
