#include "ai/tour_rule.h"

#include "ai/nearest_rule.h"

namespace travolinde {

// Until this rule lands, the level plays the nearest letter.
char tourRule(Match& match) { return nearestRule(match); }

} // namespace travolinde
