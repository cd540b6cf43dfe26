// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"
#include "engine/player.h"
#include "levels/level_table.h"

namespace travolinde {

class AnalysisAhead;
struct Console;
struct Player;
struct Random;

// What the command line adds to the program.
struct SessionOptions {
    // The highest level the menu offers: 7, or 8 for MAESTRO.
    int topLevel = kUsualTopLevel;
    // Sees every match as the screen does, from its first letter to its end, finished or
    // left with "0", "9" or end of input: the records, or checks from outside the game.
    MatchObserver* watcher = nullptr;
    // Weigh every move against perfect play after the result.
    bool analysis = false;
    // How the computer of every match is made; whether it thinks on the person's time follows
    // the console. A budget of nodes here gives the same letters on every machine.
    PlayerOptions players;
};

// Plays one dealt match between the person at the keyboard and `computer`, from its first
// screen to the replay question: back to the menu (MatchEnd::Menu) after "0" or a replay
// "s"/"S", out of the program (MatchEnd::Exit) after "9", any other replay answer or end of
// input. Never MatchEnd::Finished: a finished match ends on its replay question.
MatchEnd runMatch(
    Match& match, Console& console, Player& computer, const SessionOptions& session = {});

// The end-of-match messages, the result, the analysis when asked for, and the replay
// question, under the last screen.
// `ahead`, when given, holds what the analysis weighed during the match.
MatchEnd endMatch(const Match& match, Console& console, const SessionOptions& session = {},
    AnalysisAhead* ahead = nullptr);

// The whole program: introduction, main menu, matches, until the player leaves. Always 0.
int runProgram(Console& console, Random& random, const SessionOptions& session = {});

} // namespace travolinde
