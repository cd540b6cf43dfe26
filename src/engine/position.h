// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/board.h"

#include <array>
#include <bit>
#include <cstdint>

namespace travolinde {

// The two sides of a match, also the index of their plays.
enum class Side { Player = 0, Computer = 1 };

constexpr Side otherSide(Side side)
{
    return side == Side::Player ? Side::Computer : Side::Player;
}

// Stands for "no letter yet": a side that has not chosen its start letter.
constexpr int kNoLetter = kLetters;

constexpr std::uint32_t kAllLetters = (1u << kLetters) - 1;

// The table key of a position: the free letters in bits 0 to 25, the mover's last letter from
// bit 26 and the other side's from bit 31 (each 0 to 26, kNoLetter included).
constexpr std::uint64_t positionKey(std::uint32_t freeMask, int moverLast, int otherLast)
{
    return freeMask | static_cast<std::uint64_t>(moverLast) << 26
        | static_cast<std::uint64_t>(otherLast) << 31;
}

// The rules of a pick. Everything the rest of a match depends on: the two sides alternate
// strictly over all 26 picks, so the side to move and the other side's last letters are all
// that matters besides the free letters. The turn loop, the computer's searches and the
// analysis all play their picks here.
struct Position {
    LetterCells cells {};
    // Bit i set while letter i is free.
    std::uint32_t freeMask = 0;
    // The last letter each side took, or kNoLetter before its start letter.
    int moverLast = kNoLetter;
    int otherLast = kNoLetter;
    // Whose pick it is.
    Side mover = Side::Player;

    // Whether the mover may take letter `letter` now (any int is safe to ask about).
    bool isFree(int letter) const
    {
        return letter >= 0 && letter < kLetters && (freeMask >> letter & 1u) != 0;
    }

    int freeCount() const { return std::popcount(freeMask); }

    // The match is over: every letter is taken.
    bool ended() const { return freeMask == 0; }

    // A start letter: the mover has no letter yet.
    bool opening() const { return moverLast == kNoLetter; }

    // The whole metres of a leg from letter `from` to letter `to`; nothing from kNoLetter,
    // where a start letter comes from.
    int leg(int from, int to) const;

    // What taking free letter `letter` adds to the mover's total.
    int cost(int letter) const { return leg(moverLast, letter); }

    // The position after the mover takes free letter `letter`: the other side moves next.
    Position after(int letter) const
    {
        Position next = *this;
        next.freeMask &= ~(std::uint32_t {1} << letter);
        next.moverLast = otherLast;
        next.otherLast = letter;
        next.mover = otherSide(mover);
        return next;
    }

    // What a table of positions files it under: equal for positions with the same future on
    // the same board.
    std::uint64_t key() const { return positionKey(freeMask, moverLast, otherLast); }

    friend bool operator==(const Position&, const Position&) = default;
};

// A position is sound when its free set lies on the board's letters and neither side's last
// letter is still free. Cells on the board are not checked: any cells give a well-defined game.
bool isValid(const Position& position);

} // namespace travolinde
