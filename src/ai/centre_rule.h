// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace travolinde {

struct Match;

// Levels 3 and 4: the letter nearest the centre of the free letters against the computer's
// nearest letter.
char centreRule(const Match& match);

} // namespace travolinde
