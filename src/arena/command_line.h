// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arena's command line: one table of options, read into the settings of a run.

#include "arena/arena.h"
#include "platform/exit_status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travolinde::arena {

struct ParsedArguments {
    ArenaOptions options;
    bool help = false;
    bool version = false;
    bool signature = false; // --signature: print the behaviour signatures only
    bool levelsChosen = false; // --level or --all-levels was given
    std::string recordsFile; // --records FILE: every match played appended there
    std::string analyseFile; // --analyse FILE: read records and weigh their moves instead
    std::string ratingsFile; // --ratings FILE: the levels' fit of the run written there whole
    std::string error; // the complaint about a wrong argument; empty when all is well
};

// Reads the arguments after the program's name. Without --seed the run takes `clockSeed`.
ParsedArguments parseArguments(const std::vector<std::string>& arguments, std::uint64_t clockSeed);

// The text of --help, made from the table of options.
std::string helpText();

// The text of --version: the version, the copyright and the authors, as the game's.
std::string versionText();

// A list of levels: numbers from 1 to 8 and ranges "A-B", separated by commas ("1-7",
// "1,3,8"); each level once. Empty when the text is not one.
std::vector<int> levelList(std::string_view text);

// The exit status of a wrong command line; a file that cannot be opened gets it too.
constexpr int kUsageStatus = 2;
constexpr int kFileStatus = kUsageStatus;
// Some records were not written (--records) or were skipped (--analyse).
constexpr int kRecordsStatus = 1;

// Every exit status of the program and when it comes, as the help text lists them.
inline constexpr ExitStatus kExitStatuses[] = {
    {0, N_("a corsa finita, e dopo --help, --version e --signature")},
    {kRecordsStatus,
        N_("se non tutti i record di --records sono stati scritti,\n"
           "o se --analyse ha scartato dei record")},
    {kUsageStatus, N_("per un'opzione o un valore sbagliato, o un file che non si apre")},
    {kOutputErrorStatus, N_("se l'uscita standard non si puo' scrivere")},
};

} // namespace travolinde::arena
