// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/rectangle_search.h"

#include <cmath>

namespace travolinde {

// Level 6's working tables, as the greedy tours of its last search leave them: the tour's
// cells from the computer's cell on, and which of them the walk has still to visit.
struct TourTables {
    TourTables();
    std::array<Cell, kLetters> tourCells {};
    std::array<int, kLetters> tourFree {};
};

// Level 6: the rectangle search scored by a greedy tour; the first step of the best tour.
// Writes only its working tables besides.
char tourRule(const Match& match, TourTables& tables);

// The search behind it: rectangles up to 15 by 15, each scored by a greedy tour from the
// computer through its free letters. Leaves tourCells and tourFree as the tours leave them.
RectangleBest tourRuleSearch(const Match& match, TourTables& tables);

// A tour's score: the root of its mean step, each step counted in whole metres.
inline double tourScore(double tourLength, int n)
{
    return std::sqrt(tourLength / n);
}

} // namespace travolinde
