#include "ai/combined_rule.h"

#include "ai/nearest_rule.h"

namespace travolinde {

// Until the planner lands, the level plays the nearest letter.
char combinedRule(Match& match, Console&, Random&) { return nearestRule(match); }

} // namespace travolinde
