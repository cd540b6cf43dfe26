#pragma once

// Level 7 positions as a real match reaches them: the computer plays by its own rule (a
// random start letter, then chooseMove), the player takes random free letters, and the pool
// carries the order every earlier planner move left in it.

#include "ai/computer_player.h"
#include "board/match.h"
#include "engine/take_letter.h"
#include "platform/console.h"
#include "platform/random.h"
#include "test_support.h"

#include <functional>
#include <sstream>

namespace travolinde::testing {

// Letters on the points of a coarse lattice, so that many legs have the same length and many
// paths tie.
inline Match latticeMatch(std::uint64_t seed, int level, int starter)
{
    Match match = emptyMatch(level, starter);
    ScriptedRandom random({}, seed);
    for (int i = 0; i < kLetters; ++i)
        for (;;) {
            const int row = 3 * random.below(9);
            const int col = 3 * random.below(14);
            if (match.board[row][col] == ' ') {
                putLetter(match, static_cast<char>('A' + i), row, col);
                break;
            }
        }
    return match;
}

inline char randomFreeLetter(const Match& match, Random& random)
{
    int free = 0;
    for (int i = 0; i < kLetters; ++i)
        free += match.available[i];
    int pick = random.below(free);
    for (int i = 0; i < kLetters; ++i)
        if (match.available[i] == 1 && pick-- == 0)
            return match.upperLetters[i];
    return ' ';
}

// Plays a level 7 match up to the computer's move of `stopTurn` (1 to 12, or 13 for the whole
// match) and hands back the match as that move finds it. `beforeComputer` sees the match before
// every computer move of turns 1 to 12 that is played.
inline Match playLevel7(std::uint64_t seed, int starter, bool lattice, int stopTurn,
    const std::function<void(const Match&)>& beforeComputer = {})
{
    Match match = lattice ? latticeMatch(seed, 7, starter) : randomMatch(seed, 7, starter);
    ScriptedRandom random({}, seed * 7919 + 17);
    std::ostringstream screen;
    std::istringstream keys;
    Console console {&keys, &screen, false, false};

    for (int turn = 0; turn <= 12; ++turn) {
        match.turn = turn;
        match.playerMoved = match.computerMoved = 0;
        for (int move = 0; move < 2; ++move) {
            const bool computer = (move == 0) == (starter == 0);
            if (!computer) {
                takeLetter(match, Side::Player, randomFreeLetter(match, random));
                continue;
            }
            if (turn == stopTurn)
                return match;
            if (turn == 0) {
                match.computerLetter = randomFreeLetter(match, random);
            } else {
                if (beforeComputer)
                    beforeComputer(match);
                chooseMove(match, console, random);
            }
            takeLetter(match, Side::Computer, match.computerLetter);
        }
    }
    return match;
}

} // namespace travolinde::testing
