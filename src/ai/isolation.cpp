#include "ai/isolation.h"

#include "ai/nearest_letter.h"
#include "board/match.h"
#include "engine/distance.h"

namespace travolinde {

Proposal isolationTest(const Match& match, const Proposal& proposal)
{
    const Cell nearest
        = *nearestAvailableLetter(match, {match.computer().row, match.computer().col});
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (!isCandidate(match, r, c) || Cell {r, c} == nearest)
                continue;
            if (cellDistance(nearest.row, nearest.col, r, c) < isolationRadius)
                return proposal;
        }
    return {letterAt(match, nearest), nearest};
}

} // namespace travolinde
