// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame opening read plainly, cell by cell: the reference that the fast search of the
// densest rectangle is checked and timed against.

#include "ai/densest_rectangle.h"
#include "ai/nearest_letter.h"
#include "ai/open_frame.h"
#include "engine/distance.h"

#include <algorithm>
#include <cmath>

namespace travolinde::testing {

// Every rectangle, its free letters counted one cell at a time.
inline DenseRectangle plainDensestRectangle(const Match& match)
{
    bool free[kRows][kCols];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            free[r][c] = isCandidate(match, r, c);

    double best = 1000.0;
    DenseRectangle densest {0, 0, 0, 0};
    for (int r0 = 0; r0 < kRows; ++r0)
        for (int c0 = 0; c0 < kCols; ++c0)
            for (int h = 1; h <= 15; ++h)
                for (int w = 1; w <= 15; ++w) {
                    int n = 0;
                    for (int r = r0; r < std::min(r0 + h, kRows); ++r)
                        for (int c = c0; c < std::min(c0 + w, kCols); ++c)
                            n += free[r][c] ? 1 : 0;
                    if (n == 0)
                        continue;
                    const double lone = n == 1 ? 100.0 : 1.0;
                    const double score = std::sqrt(static_cast<double>(h * w)) * lone
                        / std::sqrt(static_cast<double>(n * n * n));
                    if (score < best) {
                        best = score;
                        densest = {r0, c0, h, w};
                    }
                }
    return densest;
}

// The letter nearest the frame, frame cell by frame cell over the rectangle's cells.
inline FrameStart plainNearestFrameLetter(const Match& match, DenseRectangle rectangle)
{
    double best = 1000.0;
    FrameStart start {};
    for (const BorderCell& frame : borderCells())
        for (int r = rectangle.row; r < std::min(rectangle.row + rectangle.height, kRows); ++r)
            for (int c = rectangle.col; c < std::min(rectangle.col + rectangle.width, kCols); ++c) {
                if (!isCandidate(match, r, c))
                    continue;
                const double d = cellDistance(r, c, frame.row, frame.col);
                if (d < best) {
                    best = d;
                    start = {{r, c}, frame};
                }
            }
    return start;
}

inline char plainOpenFrame(const Match& match)
{
    const FrameStart start = plainNearestFrameLetter(match, plainDensestRectangle(match));
    return letterAt(match, lookTowardsFrame(match, start));
}

} // namespace travolinde::testing
