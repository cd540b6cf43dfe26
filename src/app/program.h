#pragma once

#include "board/match.h"
#include "levels/level_table.h"

#include <functional>

namespace travolinde {

struct Console;
struct MatchRecord;
struct Player;
struct Random;

// Looks at the match right after a side has taken a letter, before anything else moves:
// for checks from outside the game. It must not change the match.
using TakeObserver = void (*)(const Match& match, Side side, char letter);

enum class MatchOutcome { Menu, Exit };

// What the command line adds to the program.
struct SessionOptions {
    // The highest level the menu offers: 7, or 8 for MAESTRO.
    int topLevel = kUsualTopLevel;
    // Called once per match at its end, finished or left with "0", "9" or end of input.
    std::function<void(const MatchRecord&)> recordMatch;
    // Weigh every move against perfect play after the result.
    bool analysis = false;
};

// Plays one dealt match between the person at the keyboard and `computer`, from its first
// screen to the replay question: back to the menu after "0" or a replay "s"/"S", out of the
// program after "9", any other replay answer or end of input. `observe`, when given, sees
// the match after every taken letter.
MatchOutcome runMatch(Match& match, Console& console, Player& computer,
    TakeObserver observe = nullptr, const SessionOptions& session = {});

// The end-of-match messages, the result, the analysis when asked for, and the replay
// question, under the last screen.
MatchOutcome endMatch(const Match& match, Console& console, const SessionOptions& session = {});

// The whole program: introduction, main menu, matches, until the player leaves. Always 0.
// `observe`, when given, sees every match after each taken letter.
int runProgram(Console& console, Random& random, TakeObserver observe = nullptr,
    const SessionOptions& session = {});

} // namespace travolinde
