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
class TimedPlayer final : public Player {
public:
    TimedPlayer(Player& inner, double& seconds, LevelTimes* times = nullptr)
        : inner_(inner)
        , seconds_(seconds)
        , times_(times)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;
    std::string name() const override { return inner_.name(); }
    bool isPerson() const override { return inner_.isPerson(); }

private:
    Player& inner_;
    double& seconds_;
    LevelTimes* times_;
};

} // namespace travolinde::arena
