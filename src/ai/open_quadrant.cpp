#include "ai/openings.h"

namespace travolinde {

// Until the quarter rule lands, level 3 opens like level 2.
char openQuadrant(const Match& match) { return openCentre(match); }

} // namespace travolinde
