// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/match_analysis.h"
#include "engine/match.h"

#include <chrono>
#include <string>

namespace travolinde {

// How long the analysis after a match may think about each of the two positions before the
// start letters, where the whole board is open and a proof can take minutes; a start letter
// not proven in this time is left out, as not rated. Every position from turn 1 on is proven
// in full (see AnalysisAhead::finish).
constexpr std::chrono::milliseconds kGameAnalysisBudget {500};

// The table of the player's letters: for each the turn, the letter taken, a best letter and
// the metres it cost, or that it was not rated; then how many were rated, the metres lost in
// them beside the count of those not rated (no figure when none was rated), and what perfect
// play from the first proven position on would have made of the match.
std::string analysisText(const MatchAnalysis& analysis);

// The analysis on a screen of its own, for a terminal's window: the match's totals and
// result, then the table.
std::string analysisScreen(const Match& match, const MatchAnalysis& analysis);

} // namespace travolinde
