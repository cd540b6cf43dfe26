// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace travolinde {

struct Match;

// Levels 1 and 2, and level 7 in turns 1, 2, 11 and 12: the free letter nearest the
// computer's cell, the first in scan order among equals.
char nearestRule(const Match& match);

} // namespace travolinde
