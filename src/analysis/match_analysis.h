// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match_record.h"
#include "platform/threads.h"
#include "solver/solver.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace travolinde {

// One letter of a match weighed against perfect play.
struct MoveVerdict {
    int pick = 0; // 0 for the opener's start letter, up to 25
    int turn = 0; // 0 for the start letters, then 1 to 12
    Side side = Side::Player;
    char letter = ' ';
    // A letter that keeps the value: the one taken when it does, else the solver's.
    char best = ' ';
    // Metres the letter cost against the best one, at least 0; meaningful when proven.
    int loss = 0;
    // False when the solver could not prove the position before the letter within its budget.
    bool proven = false;
};

struct MatchAnalysis {
    std::vector<MoveVerdict> moves; // one per letter taken, in order
    // The first pick whose position the solver proved, or -1 when none was.
    int firstProven = -1;
    // From that position on, with perfect play by both, the player's total minus the
    // computer's at the end of the match: below 0 the player wins.
    int perfectMargin = 0;
};

// Each letter taken is weighed in the position before it: the loss is that position's exact
// value for the mover less what the letter leaves (its leg and the value of the position
// after it, for the other side). The positions are solved from the last one back, sharing
// the solver's table; each gets `budget`, and the first one that is not proven in time ends
// the search, leaving it and all before it unproven (they only grow harder).
MatchAnalysis analyseMatch(
    const MatchRecord& record, solver::Solver& solver, std::chrono::nanoseconds budget);

// How a weighing may be cut short or watched.
struct WeighingLimits {
    // The longest search for one position; for the two positions before the start letters,
    // `startBudget` when it is set.
    std::chrono::nanoseconds budget {};
    std::chrono::nanoseconds startBudget {};
    // Raised by another thread to end the weighing within milliseconds; what is proven by then
    // stays in the solver's table.
    const StopRequest* stop = nullptr;
    // After each position, from the last one back: the positions weighed and their count.
    std::function<void(int weighed, int positions)> progress;
};
MatchAnalysis analyseMatch(
    const MatchRecord& record, solver::Solver& solver, const WeighingLimits& limits);

// The longest search for the position before pick `pick` (0 for the opener's start letter).
std::chrono::nanoseconds positionBudget(int pick, const WeighingLimits& limits);

// The table the analysis keeps from one position to the next: small enough for a game
// beside others on one machine, big enough for positions of twenty free letters.
constexpr std::size_t kAnalysisTableBytes = std::size_t {256} << 20;

} // namespace travolinde
