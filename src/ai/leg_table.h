// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

#include <array>

namespace travolinde {

struct LetterPool;

// The legs level 7's planner weighs in one move, by pool position: from the computer's letter
// to each pool letter, and between every two pool letters. The look-ahead and the sampler both
// read their path lengths from here, so both meet the same doubles.
struct LegTable {
    int size = 0; // the pool's size when the table was filled
    std::array<double, kLetters> fromStart {};
    std::array<std::array<double, kLetters>, kLetters> leg {};
};

// Fills the table for the pool as it stands (compact it first) and the computer's last letter.
void fillLegs(const Match& match, const LetterPool& pool, LegTable& legs);

} // namespace travolinde
