// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/proposal.h"

namespace travolinde {

struct LetterPool;
struct Match;

// Letters per stretch of path the look-ahead weighs.
constexpr int lookAheadDepth = 5;

// Level 7 in turns 3 to 7: every ordered choice of five different pool letters is scored as
// the path from the computer's letter through them, and the first letter of the shortest one
// is proposed. Paths are met in the order of their pool positions (first letter slowest);
// a path replaces the best only when strictly shorter, so the first met wins a tie.
// Compacts the pool first. Afterwards the pool's `candidatePath` holds the computer's letter and
// the last five letters met: the pool's last entry, then the one before it, and so on. Needs at
// least five letters in the pool, which every turn from 3 to 7 has.
Proposal lookAheadSearch(const Match& match, LetterPool& pool);

} // namespace travolinde
