#pragma once

#include "analysis/match_analysis.h"
#include "board/match.h"

#include <chrono>

namespace travolinde {

struct Console;

// How long the analysis after a match may think about one position: the positions near the
// end take a few milliseconds, and the ones it cannot prove in this time are left out.
constexpr std::chrono::milliseconds kGameAnalysisBudget {500};

// The table shown under the result: for each of the player's letters the letter taken, a best
// letter and the metres it cost; then the total cost and the outcome under perfect play.
std::string analysisText(const MatchAnalysis& analysis);

// Weighs the finished match and writes its table.
void showAnalysis(const Match& match, Console& console);

} // namespace travolinde
