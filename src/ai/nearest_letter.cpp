// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/nearest_letter.h"

#include "engine/distance.h"

#include <algorithm>

namespace travolinde {

// Scans the clipped range once and keeps the best cell so far; the whole-board overload runs the
// same scan with full bounds. The reference is only measured from, never looked up, so it may lie
// off the board.
std::optional<Cell> nearestAvailableLetter(const Match& match, Cell reference, int firstRow,
    int lastRow, int firstCol, int lastCol, bool whole)
{
    // A range that is empty or inverted after clipping runs no loop and gives no result.
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, kRows - 1);
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, kCols - 1);

    double best = 1000.0;
    std::optional<Cell> result;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c) {
            if (!isCandidate(match, r, c))
                continue;
            // In whole mode 3.2 and 3.9 both count as 3, so the cell scanned earlier stays.
            double d = cellDistance(reference.row, reference.col, r, c);
            if (whole)
                d = static_cast<double>(legMetres(reference.row, reference.col, r, c));
            if (d < best) {
                best = d;
                result = Cell {r, c};
            }
        }
    return result;
}

std::optional<Cell> nearestAvailableLetter(const Match& match, Cell reference)
{
    return nearestAvailableLetter(match, reference, 0, kRows - 1, 0, kCols - 1, false);
}

} // namespace travolinde
