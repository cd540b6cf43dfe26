#include "ai/openings.h"

namespace travolinde {

// Until the frame rule lands, levels 4 to 7 open like level 2.
char openFrame(const Match& match) { return openCentre(match); }

} // namespace travolinde
