// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/position.h"

#include <array>
#include <cstdint>

namespace travolinde::solver {

// Beyond any value: a side has at most 12 legs of at most 45 metres.
constexpr int kInfinity = 1000;

// A board as the search reads it, worked out once from the position's own rules.
struct SearchBoard {
    // legs[a][b]: what the mover standing on letter a pays to take letter b (Position::cost);
    // row kNoLetter is all zeros, the cost of a start letter.
    std::array<std::array<std::uint8_t, kLetters>, kLetters + 1> legs {};
    // order[a]: every letter, nearest to a first (ties by index); row kNoLetter orders the
    // start letters, those with the closest neighbours first.
    std::array<std::array<std::uint8_t, kLetters>, kLetters + 1> order {};
    // rank[a][b]: where letter b stands in order[a], so that a set of free letters turns into
    // a set of ranks whose lowest bit is the nearest letter.
    std::array<std::array<std::uint8_t, kLetters>, kLetters + 1> rank {};

    // The tables of the board of `position`.
    void build(const Position& position);
};

} // namespace travolinde::solver
