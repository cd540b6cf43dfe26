// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game's command line: one table of options, read into the settings the program runs with.

#include "levels/level_table.h"
#include "platform/exit_status.h"

#include <string>
#include <string_view>
#include <vector>

namespace travolinde {

// What the command line changes in the program.
struct ProgramOptions {
    // The highest level the menu offers: 7, or 8 with --maestro.
    int topLevel = kUsualTopLevel;
    // --record FILE: every match appended there, one line each.
    std::string recordFile;
    // --analysis: every move of the player weighed after the result.
    bool analysis = false;
    // --problema: the puzzle of the day instead of the menu; --data: of that day, not today.
    bool puzzle = false;
    std::string puzzleDate;
};

struct CommandLine {
    enum class Action {
        Play, // run the game with `options`
        Help, // print usageText() and stop
        Version, // print versionText() and stop
        Fail, // print `complaint` on standard error, suggest --help and stop with status 2
    };
    Action action = Action::Play;
    ProgramOptions options;
    std::string complaint;
};

// The exit status of a wrong command line.
constexpr int kUsageStatus = 2;
// A record not written, or too little memory to play on.
constexpr int kFailureStatus = 1;

// Every exit status of the program and when it comes, as the usage text lists them.
inline constexpr ExitStatus kExitStatuses[] = {
    {0, N_("a fine gioco, e dopo --help e --version")},
    {kFailureStatus,
        N_("se il file di --record non si apre o una partita non vi e' stata scritta,\n"
           "o se manca la memoria per continuare a giocare")},
    {kUsageStatus, N_("per una riga di comando sbagliata")},
    {kOutputErrorStatus, N_("se l'uscita standard non si puo' scrivere")},
};

// Reads the arguments after the program's name. Options are long ones, a value written as
// "--name VALUE" or "--name=VALUE" for those that take one; anything else is a complaint.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();

} // namespace travolinde
