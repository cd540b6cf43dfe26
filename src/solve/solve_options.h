#pragma once

// The command line of travolinde-solve.

#include "solve/solve_run.h"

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
    std::string error; // the complaint about a wrong argument; empty when all is well
};

ParsedArguments parseArguments(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();

} // namespace travolinde::solve
