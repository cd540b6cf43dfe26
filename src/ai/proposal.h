// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

namespace travolinde {

// What level 7's planner offers to play: the first letter of the shortest stretch of path it
// found, with the letter's cell.
struct Proposal {
    char letter = ' ';
    Cell cell;
    friend bool operator==(const Proposal&, const Proposal&) = default;
};

} // namespace travolinde
