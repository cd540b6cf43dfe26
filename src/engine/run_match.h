#pragma once

#include "engine/take_letter.h"

namespace travolinde {

struct Console;
struct Match;
struct Random;

// The computer's side of a match: the start letter in turn 0 and the letters of turns 1 to
// 12, each handed back in `computerLetter`.
struct ComputerPlayer {
    void (*chooseOpening)(Match&, Console&, Random&) = nullptr;
    void (*chooseMove)(Match&, Console&, Random&) = nullptr;
};

enum class MatchOutcome { Menu, Exit };

// Looks at the match right after a side has taken a letter, before anything else moves:
// for checks from outside the game. It must not change the match.
using TakeObserver = void (*)(const Match& match, Side side, char letter);

// Plays one match from its first screen to the replay question: back to the menu after "0"
// or a replay "s"/"S", out of the program after "9", any other replay answer or end of input.
// `observe`, when given, sees the match after every taken letter.
MatchOutcome runMatch(Match& match, Console& console, Random& random,
    const ComputerPlayer& computer, TakeObserver observe = nullptr);

// The end-of-match messages, the result and the replay question, under the last screen.
MatchOutcome endMatch(Match& match, Console& console);

} // namespace travolinde
