// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

namespace travolinde {

// Who takes the next letter of a match.
struct NextMove {
    bool ended = false; // all twelve turns are played
    bool opening = false; // a start letter, in turn 0
    Side side = Side::Player;
};

// The side asked next: the opener chooses its start letter first and moves first in every
// turn. Reads the match only.
NextMove nextMove(const Match& match);

// Whether the side asked next may take letter `letter` (0 for A) now: the match is not over
// and nobody has taken it. Any int is safe to ask about.
bool isLegal(const Match& match, int letter);
bool isLegal(const Match&, char) = delete; // a letter is its index, not its character

// The side asked next takes `letter`, which must be legal: the letter is used, it goes into
// the side's path, the pick's cost (see Position) goes to the side's total, the side stands
// on its cell, and once both sides have taken their letter of a turn the match moves to the
// next. Throws std::invalid_argument on an illegal letter, leaving the match as it was.
void playLetter(Match& match, int letter);
void playLetter(Match&, char) = delete;

} // namespace travolinde
