// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of travolinde-solve.

#include "solve/solve_run.h"

#include <cstddef>
#include <string>
#include <vector>

namespace travolinde::solve {

struct ParsedArguments {
    RunOptions run;
    bool help = false;
    bool version = false;
    std::string summaryFile; // --summary FILE: the table of FILE instead of a run
    bool csv = false;
    bool maestro = true; // --no-maestro leaves MAESTRO's start letter out of the summary
    int puzzles = 0; // --puzzles N: N puzzles of perfect play instead of a run
    std::string error; // the complaint about a wrong argument; empty when all is well
};

ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The table's MiB when --table-mib is not given: 2048 for a whole board, a power of two as
// small as the positions of a board cut to `letterCount` letters allow.
std::size_t defaultTableMiB(int letterCount);

std::string helpText();
std::string versionText();

} // namespace travolinde::solve
