// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Puzzles from a person's own match: the positions where the person's letter cost the most,
// by the analysis's own figures, to try again.

#include "analysis/match_analysis.h"
#include "engine/match_record.h"
#include "puzzles/puzzle.h"

#include <vector>

namespace travolinde::puzzles {

// The picks of `side` whose letter cost the most by `analysis`: proven, a loss above zero,
// at most `mostFree` free letters before it (every other letter is then solved within a
// second), the largest loss first and, among equals, the earlier pick; at most `count`.
std::vector<int> costliestPicks(const MatchRecord& record, const MatchAnalysis& analysis, Side side,
    int count, int mostFree = 20);

// Those positions as puzzles, weighed whole with `solver`: every letter's exact loss, the
// answers, the line.
std::vector<Puzzle> ownMatchPuzzles(const MatchRecord& record, const MatchAnalysis& analysis,
    Side side, int count, solver::Solver& solver, int mostFree = 20);

} // namespace travolinde::puzzles
