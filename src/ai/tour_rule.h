#pragma once

namespace travolinde {

struct Match;

// Level 6: the rectangle search scored by a greedy tour; the first step of the best tour.
// Writes only the scratch tables tourCells and tourFree besides.
char tourRule(Match& match);

} // namespace travolinde
