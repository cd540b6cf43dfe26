#include "ai/combined_rule.h"

#include "ai/isolation.h"
#include "ai/look_ahead.h"
#include "ai/nearest_rule.h"
#include "ai/sampled_search.h"
#include "platform/console.h"

namespace travolinde {

char combinedRule(Match& match, Console& console, Random& random)
{
    if (match.turn <= 2 || match.turn >= 11)
        return nearestRule(match);

    Proposal proposal;
    if (match.turn <= 7) {
        // The five-letter look-ahead is the one search long enough to be felt.
        write(console, "\n Un attimo sto pensando...");
        proposal = lookAheadSearch(match);
    } else {
        proposal = sampledSearch(match, random);
    }
    return isolationTest(match, proposal).letter;
}

} // namespace travolinde
