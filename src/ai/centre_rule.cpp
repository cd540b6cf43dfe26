#include "ai/centre_rule.h"

#include "ai/nearest_rule.h"

namespace travolinde {

// Until this rule lands, the level plays the nearest letter.
char centreRule(const Match& match) { return nearestRule(match); }

} // namespace travolinde
