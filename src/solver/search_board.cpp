// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/search_board.h"

#include <algorithm>
#include <numeric>

namespace travolinde::solver {

// Fills the three tables in the order they depend on each other: legs from the position's costs,
// order by sorting letters on legs, rank by inverting order.
void SearchBoard::build(const Position& position)
{
    for (int a = 0; a <= kNoLetter; ++a)
        for (int b = 0; b < kLetters; ++b)
            legs[a][b] = static_cast<std::uint8_t>(position.leg(a, b));

    for (int a = 0; a < kLetters; ++a) {
        std::array<int, kLetters> letters;
        std::iota(letters.begin(), letters.end(), 0);
        // Starting from ascending indices, a stable sort keeps equal legs in index order, so the
        // same board gives the same search order.
        std::stable_sort(
            letters.begin(), letters.end(), [&](int x, int y) { return legs[a][x] < legs[a][y]; });
        for (int k = 0; k < kLetters; ++k)
            order[a][k] = static_cast<std::uint8_t>(letters[k]);
    }
    // A start letter among close neighbours makes short first legs likely.
    std::array<int, kLetters> nearest;
    for (int a = 0; a < kLetters; ++a)
        nearest[a] = legs[a][order[a][1]];
    std::array<int, kLetters> letters;
    std::iota(letters.begin(), letters.end(), 0);
    std::stable_sort(
        letters.begin(), letters.end(), [&](int x, int y) { return nearest[x] < nearest[y]; });
    for (int k = 0; k < kLetters; ++k)
        order[kNoLetter][k] = static_cast<std::uint8_t>(letters[k]);
    // Runs last, as it needs the start row filled too. If order[a][3] is 7, rank[a][7] becomes 3.
    for (int a = 0; a <= kNoLetter; ++a)
        for (int k = 0; k < kLetters; ++k)
            rank[a][order[a][k]] = static_cast<std::uint8_t>(k);
}

} // namespace travolinde::solver
