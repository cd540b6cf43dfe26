// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Seeded positions for the solver's tests and benchmarks.

#include "engine/distance.h"
#include "engine/position.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace travolinde::testing {

inline std::array<Cell, kLetters> randomCells(std::uint64_t seed)
{
    return letterCells(randomMatch(seed));
}

// Any position with `free` free letters: a random board, a random free set, and each side's
// last letter a random taken one or none.
inline Position randomPosition(std::mt19937_64& engine, int free)
{
    Position p;
    p.cells = randomCells(engine());
    std::array<int, kLetters> letters;
    for (int i = 0; i < kLetters; ++i)
        letters[i] = i;
    std::shuffle(letters.begin(), letters.end(), engine);
    for (int k = 0; k < free; ++k)
        p.freeMask |= 1u << letters[k];
    // The taken letters follow the free ones in the shuffle; either side may have none.
    const int taken = kLetters - free;
    if (taken >= 1 && uniformBelow(engine, 4) != 0)
        p.moverLast = letters[free];
    if (taken >= 2 && uniformBelow(engine, 4) != 0)
        p.otherLast = letters[free + 1];
    return p;
}

// A match as weaker players would reach it: each side's start letter drawn at random, then
// every pick the mover's nearest free letter, until `free` letters are left.
inline Position nearestPlayPosition(std::uint64_t seed, int free)
{
    std::mt19937_64 engine(seed);
    Position p;
    p.cells = randomCells(seed);
    p.freeMask = kAllLetters;
    for (int left = kLetters; left > free; --left) {
        int pick = -1;
        if (p.moverLast == kNoLetter) {
            do
                pick = uniformBelow(engine, kLetters);
            while ((p.freeMask >> pick & 1u) == 0);
        } else {
            int nearest = 1000;
            const Cell from = p.cells[p.moverLast];
            for (int i = 0; i < kLetters; ++i) {
                if ((p.freeMask >> i & 1u) == 0)
                    continue;
                const int leg = legMetres(from.row, from.col, p.cells[i].row, p.cells[i].col);
                if (leg < nearest) {
                    nearest = leg;
                    pick = i;
                }
            }
        }
        p = p.after(pick);
    }
    return p;
}

} // namespace travolinde::testing
