#pragma once

#include "ai/rectangle_search.h"

#include <cmath>

namespace travolinde {

// Level 6: the rectangle search scored by a greedy tour; the first step of the best tour.
// Writes only the scratch tables tourCells and tourFree besides.
char tourRule(Match& match);

// The search behind it: rectangles up to 15 by 15, each scored by a greedy tour from the
// computer through its free letters. Leaves tourCells and tourFree as the tours leave them.
RectangleBest tourRuleSearch(Match& match);

// A tour's score: the root of its mean step, each step counted in whole metres.
inline double tourScore(double tourLength, int n)
{
    return std::sqrt(tourLength / n);
}

} // namespace travolinde
