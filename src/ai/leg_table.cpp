// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/leg_table.h"

#include "ai/letter_pool.h"
#include "engine/distance.h"

namespace travolinde {

// Looks up the cells of the start letter and the pool letters once, then measures every pair.
// Entries at or beyond the pool's size keep their old values, so readers must stop at size.
void fillLegs(const Match& match, const LetterPool& pool, LegTable& legs)
{
    const int n = pool.poolSize;
    const Cell start = letterCell(match, letterIndex(lastLetter(match, match.position.mover)));
    std::array<Cell, kLetters> cell {};
    for (int p = 0; p < n; ++p)
        cell[p] = letterCell(match, letterIndex(pool.letterPool[p]));

    legs.size = n;
    for (int a = 0; a < n; ++a) {
        legs.fromStart[a] = cellDistance(start.row, start.col, cell[a].row, cell[a].col);
        // Both directions are stored, so a path can read its legs in travel order.
        for (int b = 0; b < n; ++b)
            legs.leg[a][b] = cellDistance(cell[a].row, cell[a].col, cell[b].row, cell[b].col);
    }
}

} // namespace travolinde
