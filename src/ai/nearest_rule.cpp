// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/nearest_rule.h"

#include "ai/nearest_letter.h"

namespace travolinde {

// Measures from the mover's own cell; at least one free letter must be left.
char nearestRule(const Match& match)
{
    return letterAt(match, *nearestAvailableLetter(match, {match.mover().row, match.mover().col}));
}

} // namespace travolinde
