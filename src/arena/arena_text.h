#pragma once

// The arena's command line and the tables it prints.

#include "arena/arena.h"

#include <cstdint>
#include <string>
#include <vector>

namespace travolinde::arena {

struct ParsedArguments {
    ArenaOptions options;
    bool help = false;
    bool signature = false; // --signature: print the behaviour signature only
    std::string recordsFile; // --records FILE: every match played appended there
    std::string analyseFile; // --analyse FILE: read records and weigh their moves instead
    std::string error; // the complaint about a wrong argument; empty when all is well
};

// Reads the arguments after the program's name. Without --seed the run takes `clockSeed`.
ParsedArguments parseArguments(const std::vector<std::string>& arguments, std::uint64_t clockSeed);

// The text of --help.
std::string helpText();

// The results of every pairing, and the computer's win rates against every level when the
// opponents are the seven levels: the figures that the seed fixes.
std::string resultTables(const ArenaReport& report, const ArenaOptions& options);

// For level 8, MAESTRO: the matches it opened and won, and every match it did not win with
// its exact value at MAESTRO's first proven position. Empty without level 8.
std::string maestroTables(const ArenaReport& report);

// The computer's time per move by level, and where the run's time went.
std::string timeTables(const ArenaReport& report);

// The whole report as text: a heading, the results and the times.
std::string textReport(const ArenaReport& report, const ArenaOptions& options);

// The same figures in CSV, one table after the other, separated by an empty line.
std::string csvReport(const ArenaReport& report, const ArenaOptions& options);

} // namespace travolinde::arena
