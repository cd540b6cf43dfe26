// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// travolinde-arena --analyse: records read back and every move weighed against perfect play.

#include "analysis/match_analysis.h"

#include <chrono>
#include <cstddef>
#include <iosfwd>

namespace travolinde::arena {

// How long the solver may think about one position of a record. Enough for twenty free
// letters on this kind of machine; the start letters and the first turns stay unproven.
constexpr std::chrono::milliseconds kRecordAnalysisBudget {250};

// The exit status when some records were skipped, the others analysed all the same.
constexpr int kSomeRecordsSkipped = 1;

// Reads records from `in`, one per line (empty lines are passed over), and writes to `out`
// either the summary by level and side or, with `csv`, one row per proven move. Each record
// that cannot be read gets a line on `err` naming its line and the reason. Gives 0, or
// kSomeRecordsSkipped when a record was skipped. The solver keeps a table of `tableBytes`.
int analyseRecords(std::istream& in, std::ostream& out, std::ostream& err, bool csv,
    std::chrono::nanoseconds budget = kRecordAnalysisBudget,
    std::size_t tableBytes = kAnalysisTableBytes);

} // namespace travolinde::arena
