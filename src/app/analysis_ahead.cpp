// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis_ahead.h"

#include "app/analysis_screen.h"
#include "engine/match_record.h"
#include "platform/terminal.h"

#include <algorithm>

namespace travolinde {

namespace {

solver::SolverOptions aheadOptions()
{
    solver::SolverOptions options;
    options.tableBytes = kAnalysisTableBytes;
    // One thread: the other core is the computer's, which may be thinking ahead too.
    options.threads = 1;
    return options;
}

// Long enough for any proof of this game, short of overflowing a clock's deadline.
constexpr std::chrono::hours kNoLimit {24};

} // namespace

AnalysisAhead::AnalysisAhead(std::chrono::nanoseconds budget)
    : budget_(budget)
    , solver_(aheadOptions())
{
}

void AnalysisAhead::personAsked(const Match& match)
{
    MatchRecord record = recordOf(match, true);
    worker_.start([this, record = std::move(record)](const StopRequest& stop) {
        WeighingLimits limits;
        limits.budget = kNoLimit;
        limits.stop = &stop;
        analyseMatch(record, solver_, limits);
    });
}

void AnalysisAhead::personAnswered()
{
    worker_.stop();
}

MatchAnalysis AnalysisAhead::finish(
    const Match& match, const std::function<void(int, int)>& progress)
{
    worker_.stop();
    WeighingLimits limits = finishLimits();
    limits.progress = progress;
    // A signal ends the weighing at once: nothing more is shown.
    limits.stop = &fatalSignalStop();
    return analyseMatch(recordOf(match, false), solver_, limits);
}

WeighingLimits AnalysisAhead::finishLimits() const
{
    WeighingLimits limits;
    limits.budget = budget_;
    limits.startBudget = std::min<std::chrono::nanoseconds>(kGameAnalysisBudget, budget_);
    return limits;
}

} // namespace travolinde
