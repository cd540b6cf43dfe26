// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace travolinde {

struct LetterPool;
struct Match;
struct MatchObserver;
struct Random;
enum class Side;

// Level 7: the nearest letter in turns 1, 2, 11 and 12, the planner with the isolation test
// in turns 3 to 10. `match` is seen from the computer's side; the observer hears, for
// `side`, that the look-ahead is about to start.
char combinedRule(
    const Match& match, LetterPool& pool, Random& random, MatchObserver& observer, Side side);

} // namespace travolinde
