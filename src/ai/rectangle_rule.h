// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/rectangle_search.h"
#include "engine/distance.h"

#include <cmath>

namespace travolinde {

// Level 5: the best group of free letters by the rectangle search, then its letter nearest
// the computer.
char rectangleRule(const Match& match);

// The search behind it: rectangles up to 20 by 20, each scored by the distance from the
// computer to its group's mean cell, times the root of its full size, over n to the power 1.5.
RectangleBest rectangleRuleSearch(const Match& match);

// The score of one rectangle of full size h * w whose n free letters have their mean cell at
// `mean`, seen from the computer at `home`. n cubed is formed as a whole number first.
inline double rectangleScore(Cell home, Cell mean, int h, int w, int n)
{
    return cellDistance(home.row, home.col, mean.row, mean.col)
        * std::sqrt(static_cast<double>(h * w)) / std::sqrt(static_cast<double>(n * n * n));
}

} // namespace travolinde
