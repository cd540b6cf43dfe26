// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/centre_rule.h"

#include "ai/nearest_letter.h"
#include "engine/distance.h"
#include "engine/match.h"

namespace travolinde {

char centreRule(const Match& match)
{
    int rowSum = 0;
    int colSum = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (isCandidate(match, r, c)) {
                rowSum += r;
                colSum += c;
            }
    // The free letters are not counted: the opener moves first in every turn, so both sides
    // have taken the same number of letters, plus the other side's one more when it opened.
    const int freeLetters = 2 * (13 - match.turn) - (match.opener != match.position.mover ? 1 : 0);
    const Cell freeCentre {rowSum / freeLetters, colSum / freeLetters};

    const Cell position {match.mover().row, match.mover().col};
    const Cell centreLetter = *nearestAvailableLetter(match, freeCentre);
    const Cell nearestLetter = *nearestAvailableLetter(match, position);
    const double a
        = cellDistance(freeCentre.row, freeCentre.col, centreLetter.row, centreLetter.col);
    const double b = cellDistance(position.row, position.col, nearestLetter.row, nearestLetter.col);
    const double g = cellDistance(position.row, position.col, freeCentre.row, freeCentre.col);

    // Heading for the middle of what is left keeps the later legs short; it is worth it when
    // half the way there and half the centre letter's offset weigh less than the nearest step.
    return letterAt(match, 0.5 * g + 0.5 * a < b ? centreLetter : nearestLetter);
}

} // namespace travolinde
