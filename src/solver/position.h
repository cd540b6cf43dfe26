#pragma once

#include "board/match.h"

#include <array>
#include <cstdint>

namespace travolinde::solver {

// Stands for "no letter yet": a side that has not chosen its start letter.
constexpr int kNoLetter = kLetters;

// Everything the rest of a match depends on. The two sides alternate strictly over all 26
// picks, so who moves next is the only side that matters: the mover and the other side.
struct Position {
    std::array<Cell, kLetters> cells {};
    // Bit i set while letter i is free.
    std::uint32_t freeMask = 0;
    // The last letter each side took, or kNoLetter before its start letter.
    int moverLast = kNoLetter;
    int otherLast = kNoLetter;

    // The position after the mover takes free letter `letter`: the other side moves next.
    Position play(int letter) const
    {
        Position next = *this;
        next.freeMask &= ~(std::uint32_t {1} << letter);
        next.moverLast = otherLast;
        next.otherLast = letter;
        return next;
    }
};

constexpr std::uint32_t kAllLetters = (1u << kLetters) - 1;

// A position is sound when its free set lies on the board's letters and neither side's last
// letter is still free. Cells on the board are not checked: any cells give a well-defined game.
bool isValid(const Position& position);

// The position of the match as the turn loop stands, seen from the side it will ask next.
// Reads the match only.
Position positionFromMatch(const Match& match);

} // namespace travolinde::solver
