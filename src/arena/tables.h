// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tables the arena prints, as text and as CSV.

#include "arena/arena.h"

#include <string>

namespace travolinde::arena {

// The results of every pairing, and the computer's win rates against every level when the
// opponents are levels: the figures that the seed fixes.
std::string resultTables(const ArenaReport& report, const ArenaOptions& options);

// For level 8, MAESTRO: the matches it opened and won, and every match it did not win with
// its exact value at MAESTRO's first proven position. Empty without level 8.
std::string maestroTables(const ArenaReport& report);

// The computer's time per letter by level, start letters and letters of the turns apart, and
// where the run's time went.
std::string timeTables(const ArenaReport& report);

// The whole report as text: a heading, the results and the times.
std::string textReport(const ArenaReport& report, const ArenaOptions& options);

// The same figures in CSV, one table after the other, separated by an empty line.
std::string csvReport(const ArenaReport& report, const ArenaOptions& options);

} // namespace travolinde::arena
