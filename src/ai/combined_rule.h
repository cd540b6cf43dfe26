#pragma once

namespace travolinde {

struct Console;
struct Match;
struct Random;

// Level 7: the nearest letter in turns 1, 2, 11 and 12, the planner with the isolation test
// in turns 3 to 10.
char combinedRule(Match& match, Console& console, Random& random);

} // namespace travolinde
