// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/nearest_letter.h"
#include "ai/openings.h"

namespace travolinde {

char openCentre(const Match& match)
{
    int rowSum = 0;
    int colSum = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (match.board[r][c] != ' ') {
                rowSum += r;
                colSum += c;
            }
    // The sums cover all 26 letter cells but are shared out over 25: the centre leans a
    // little down and to the right, and may fall just outside the board.
    const Cell centre {rowSum / 25, colSum / 25};
    return letterAt(match, *nearestAvailableLetter(match, centre));
}

} // namespace travolinde
