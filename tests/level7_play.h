// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Level 7 positions as a real match reaches them: the computer plays by its own rule (a
// random start letter, then its move rule), the player takes random free letters, and the pool
// carries the order every earlier planner move left in it.

#include "ai/combined_rule.h"
#include "engine/match.h"
#include "engine/play_match.h"
#include "engine/random_letter_player.h"
#include "level_memory.h"
#include "platform/random.h"
#include "test_support.h"

#include <functional>

namespace travolinde::testing {

// Letters on the points of a coarse lattice, so that many legs have the same length and many
// paths tie.
inline Match latticeMatch(std::uint64_t seed, int level, Side opener)
{
    Match match = blankMatch(level, opener);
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

// Level 7 with a random start letter, its pool kept where the test can read it; it stops
// the match at its move of `stopTurn`.
struct Level7Side final : Player {
    Random& random;
    int stopTurn;
    const std::function<void(const Level7Match&)>& beforeComputer;
    Level7Match stopped;
    LetterPool pool;

    Level7Side(Random& r, int stop, const std::function<void(const Level7Match&)>& before)
        : random(r)
        , stopTurn(stop)
        , beforeComputer(before)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        if (match.turn == stopTurn) {
            stopped = match;
            static_cast<LetterPool&>(stopped) = pool;
            return {Answer::Kind::Exit};
        }
        if (opening)
            return Answer::take(letterIndex(randomFreeLetter(match, random)));
        if (beforeComputer) {
            Level7Match seen = match;
            static_cast<LetterPool&>(seen) = pool;
            beforeComputer(seen);
        }
        return Answer::take(letterIndex(combinedRule(match, pool, random, observer, side)));
    }
};

// Plays a level 7 match up to the computer's move of `stopTurn` (1 to 12, or 13 for the whole
// match) and hands back the match, with the pool, as that move finds it. `beforeComputer` sees
// the match before every computer move of turns 1 to 12 that is played.
inline Level7Match playLevel7(std::uint64_t seed, Side opener, bool lattice, int stopTurn,
    const std::function<void(const Level7Match&)>& beforeComputer = {})
{
    Match match = lattice ? latticeMatch(seed, 7, opener) : randomMatch(seed, 7, opener);
    ScriptedRandom random({}, seed * 7919 + 17);
    RandomLetterPlayer player(random);
    Level7Side computer(random, stopTurn, beforeComputer);
    if (playMatch(match, player, computer) == MatchEnd::Exit)
        return computer.stopped;
    Level7Match whole = match;
    static_cast<LetterPool&>(whole) = computer.pool;
    return whole;
}

} // namespace travolinde::testing
