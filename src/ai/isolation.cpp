// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/isolation.h"

#include "ai/nearest_letter.h"
#include "engine/distance.h"
#include "engine/match.h"

namespace travolinde {

// Compares every other free letter with the one nearest the computer and lets the proposal stand
// at the first found strictly inside the radius. At least one free letter must remain.
Proposal isolationTest(const Match& match, const Proposal& proposal)
{
    const Cell nearest = *nearestAvailableLetter(match, {match.mover().row, match.mover().col});
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // The nearest letter is left out, or its zero distance to itself would always count as
            // crowding.
            if (!isCandidate(match, r, c) || Cell {r, c} == nearest)
                continue;
            if (cellDistance(nearest.row, nearest.col, r, c) < isolationRadius)
                return proposal;
        }
    return {letterAt(match, nearest), nearest};
}

} // namespace travolinde
