// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/combined_rule.h"

#include "ai/isolation.h"
#include "ai/letter_pool.h"
#include "ai/look_ahead.h"
#include "ai/nearest_rule.h"
#include "ai/sampled_search.h"
#include "engine/player.h"

namespace travolinde {

char combinedRule(
    const Match& match, LetterPool& pool, Random& random, MatchObserver& observer, Side side)
{
    if (match.turn <= 2 || match.turn >= 11)
        return nearestRule(match);

    Proposal proposal;
    if (match.turn <= 7) {
        // The five-letter look-ahead is the one search long enough to be felt.
        observer.thinking(match, side);
        proposal = lookAheadSearch(match, pool);
    } else {
        proposal = sampledSearch(match, pool, random);
    }
    return isolationTest(match, proposal).letter;
}

} // namespace travolinde
