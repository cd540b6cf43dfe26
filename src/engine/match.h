// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/board.h"
#include "engine/position.h"

#include <array>
#include <string>

namespace travolinde {

// What play has given one side so far, as the screens and records show it.
struct SidePlay {
    std::array<char, kPathLength> path {};
    int total = 0;
    int row = 0;
    int col = 0;
};

// A match: its position (the letters' cells, the free letters, whose pick it is and where
// each side stands), which the engine's rules alone change (see engine/rules.h), and what
// the screens and records need beside it.
struct Match {
    Position position;
    BoardGrid board {};
    // 0 while the start letters are chosen, then the turn whose letters are being taken, 1 to
    // 12; 13 once the match is over.
    int turn = 0;
    std::array<SidePlay, 2> sides {};

    // The computer's level, 1..8, and the side that chooses its start letter first and moves
    // first in every turn.
    int level = 1;
    Side opener = Side::Player;

    // Whether letter i (0..25) is still free.
    bool isFree(int i) const { return position.isFree(i); }

    SidePlay& side(Side s) { return sides[static_cast<int>(s)]; }
    const SidePlay& side(Side s) const { return sides[static_cast<int>(s)]; }
    SidePlay& player() { return side(Side::Player); }
    const SidePlay& player() const { return side(Side::Player); }
    SidePlay& computer() { return side(Side::Computer); }
    const SidePlay& computer() const { return side(Side::Computer); }
    // The side whose pick it is.
    const SidePlay& mover() const { return side(position.mover); }
};

// The last letter a side has taken, or ' ' before its start letter.
char lastLetter(const Match& match, Side side);

// The letters taken so far in the order taken: the two paths interleaved from the opener,
// as the sides alternate strictly; a path ends at its first empty place.
std::string lettersInOrder(const Match& match);

// A match of `level` opened by `opener` with every field in its starting state and no letter
// on the board yet.
Match emptyMatch(int level, Side opener);

// A match of `level` opened by `opener` with letter i on cells[i], which must be distinct
// cells of the board.
Match matchOn(const LetterCells& cells, int level, Side opener);

// A new match of `level` opened by `opener` on a fresh deal drawn from `random`.
Match dealMatch(Random& random, int level, Side opener);

// A free letter drawn with one number below the count of free letters, in letter order.
char randomFreeLetter(const Match& match, Random& random);

// A cell holding a letter that neither side has taken.
bool isCandidate(const Match& match, int row, int col);

// The cell of letter i.
inline Cell letterCell(const Match& match, int i)
{
    return match.position.cells[i];
}

// Every letter's cell, A first: the deal as matchOn takes it.
inline const LetterCells& letterCells(const Match& match)
{
    return match.position.cells;
}

} // namespace travolinde
