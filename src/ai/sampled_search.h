// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/proposal.h"

namespace travolinde {

struct LetterPool;
struct Match;
struct Random;

// Level 7 in turns 8 to 10: random whole remaining paths, as many letters as the computer
// still has to take (13 - turn), drawn from the pool a number of times read from
// `trialCounts` by turn and by who opened the match; the first letter of the shortest path
// drawn is proposed, the first drawn winning a tie. Each sample takes its letters out of the
// live pool one by one (the last live entry fills each gap) and then puts them back at the
// pool's end in the order drawn. Compacts the pool first; afterwards `candidatePath` holds
// the computer's letter followed by blanks.
Proposal sampledSearch(const Match& match, LetterPool& pool, Random& random);

// The number of samples for the current turn (8 to 10): the second half of `trialCounts`
// when the player opened the match.
int sampleBudget(const Match& match, const LetterPool& pool);

} // namespace travolinde
