// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/match_analysis.h"
#include "engine/match.h"
#include "platform/background_worker.h"
#include "solver/solver.h"

#include <functional>

namespace travolinde {

// The weighing of a match begun while it is played: whenever the person is choosing a letter,
// a worker proves the positions of the match so far, from the newest back, into a table of its
// own; at the end the analysis finds most of them there. The worker never touches the console.
class AnalysisAhead {
public:
    // `budget` bounds each proof at the end from turn 1 on: by default none.
    explicit AnalysisAhead(std::chrono::nanoseconds budget = std::chrono::hours(24));
    AnalysisAhead(const AnalysisAhead&) = delete;
    AnalysisAhead& operator=(const AnalysisAhead&) = delete;

    // The person is about to be asked in `match`: the worker weighs the match so far until
    // personAnswered().
    void personAsked(const Match& match);
    void personAnswered();

    // The finished match weighed: every position from turn 1 on is proven, as long as it takes
    // (within the budget given at the start); the start letters' positions within
    // kGameAnalysisBudget each. `progress` sees each position proven, from the last one back.
    MatchAnalysis finish(const Match& match, const std::function<void(int, int)>& progress);
    // How finish() bounds its searches.
    WeighingLimits finishLimits() const;

private:
    std::chrono::nanoseconds budget_;
    solver::Solver solver_;
    BackgroundWorker worker_;
};

} // namespace travolinde
