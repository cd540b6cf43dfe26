// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/sampled_search.h"

#include "ai/leg_table.h"
#include "ai/letter_pool.h"
#include "engine/match.h"
#include "platform/random.h"

#include <array>

namespace travolinde {

int sampleBudget(const Match& match, const LetterPool& pool)
{
    const int row = match.opener == match.position.mover ? 0 : 5;
    return pool.trialCounts[row + match.turn - 8];
}

Proposal sampledSearch(const Match& match, LetterPool& letters, Random& random)
{
    const char computerLetter = lastLetter(match, match.position.mover);
    letters.candidatePath[0] = computerLetter;
    const int budget = sampleBudget(match, letters);
    compactPool(match, letters);
    const int n = letters.poolSize;
    const int steps = 13 - match.turn;

    // The samples shuffle pool positions as the pool stood after compacting; every leg
    // between the computer's letter and those positions is worked out once for all of them.
    LegTable legs;
    fillLegs(match, letters, legs);
    const std::array<char, kLetters> compacted = letters.letterPool;
    std::array<int, kLetters> pool {};
    for (int p = 0; p < n; ++p)
        pool[p] = p;

    double best = 1000.0;
    int bestFirst = -1;
    std::array<int, kLetters> drawn {};
    for (int trial = 0; trial < budget; ++trial) {
        int size = n;
        for (int q = 0; q < steps; ++q) {
            const int r = random.below(size);
            drawn[q] = pool[r];
            --size;
            pool[r] = pool[size];
        }

        double length = 0.0 + legs.fromStart[drawn[0]];
        for (int q = 1; q < steps; ++q)
            length += legs.leg[drawn[q - 1]][drawn[q]];
        if (length < best) {
            best = length;
            bestFirst = drawn[0];
        }

        // Back into the pool, at its end in the order drawn.
        for (int q = 0; q < steps; ++q)
            pool[size + q] = drawn[q];
    }

    for (int p = 0; p < n; ++p)
        letters.letterPool[p] = compacted[pool[p]];
    if (budget > 0)
        for (int q = 1; q <= 5; ++q)
            letters.candidatePath[q] = ' ';
    if (bestFirst < 0)
        return {};
    const char letter = compacted[bestFirst];
    return {letter, letterCell(match, letterIndex(letter))};
}

} // namespace travolinde
