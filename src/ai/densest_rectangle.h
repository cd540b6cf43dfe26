// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

namespace travolinde {

// The largest side of a rectangle in the frame opening's search.
constexpr int kDenseSide = 15;

// A rectangle of the board: its top-left cell and its full size. Rows and columns past the
// bottom and right edges are cut off, but the size keeps counting them.
struct DenseRectangle {
    int row = 0;
    int col = 0;
    int height = 0;
    int width = 0;
    friend bool operator==(const DenseRectangle&, const DenseRectangle&) = default;
};

// How thinly a rectangle of the given full size is filled by `candidates` free letters (at
// least one): lower is denser. A lone letter pays a hundredfold, so any group of two or more
// beats it.
double densityScore(int height, int width, int candidates);

// The densest rectangle over every top-left cell and every size up to 15 by 15, met in the
// order top-left row, top-left column, height, width: the first of equal scores stays. A
// rectangle without free letters never counts; with none on the board the height is 0.
DenseRectangle densestRectangle(const Match& match);

} // namespace travolinde
