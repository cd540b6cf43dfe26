// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/proposal.h"

namespace travolinde {

struct Match;

// How near another free letter must be for the computer's nearest letter to count as
// crowded: strictly closer than this.
constexpr double isolationRadius = 8.0;

// Level 7 after planning: the free letter nearest the computer's cell is taken at once when
// no other free letter lies within the isolation radius of it, since a lone letter left
// behind would cost a long detour later; otherwise the planner's proposal stands.
Proposal isolationTest(const Match& match, const Proposal& proposal);

} // namespace travolinde
