#include "ai/sampled_search.h"

#include "ai/letter_pool.h"
#include "board/match.h"
#include "engine/distance.h"
#include "platform/random.h"

#include <array>

namespace travolinde {

int sampleBudget(const Match& match, const LetterPool& pool)
{
    const int row = match.starter == 0 ? 0 : 5;
    return pool.trialCounts[row + match.turn - 8];
}

Proposal sampledSearch(const Match& match, LetterPool& letters, Random& random)
{
    const char computerLetter = lastLetter(match, Side::Computer);
    letters.candidatePath[0] = computerLetter;
    const int budget = sampleBudget(match, letters);
    compactPool(match, letters);
    const int n = letters.poolSize;
    const int steps = 13 - match.turn;

    // The pool as letter indices, and every leg between the computer's letter and the pool
    // letters, worked out once for all the samples.
    std::array<int, kLetters> pool {};
    for (int p = 0; p < n; ++p)
        pool[p] = letterIndex(letters.letterPool[p]);
    const int start = letterIndex(computerLetter);
    std::array<double, kLetters> fromStart {};
    std::array<std::array<double, kLetters>, kLetters> leg {};
    for (int a = 0; a < n; ++a) {
        const int x = pool[a];
        fromStart[x] = cellDistance(
            match.letterRow[start], match.letterCol[start], match.letterRow[x], match.letterCol[x]);
        for (int b = 0; b < n; ++b) {
            const int y = pool[b];
            leg[x][y] = cellDistance(
                match.letterRow[x], match.letterCol[x], match.letterRow[y], match.letterCol[y]);
        }
    }

    double best = 1000.0;
    int bestLetter = -1;
    std::array<int, kLetters> drawn {};
    for (int trial = 0; trial < budget; ++trial) {
        int size = n;
        for (int q = 0; q < steps; ++q) {
            const int r = random.below(size);
            drawn[q] = pool[r];
            --size;
            pool[r] = pool[size];
        }

        double length = 0.0 + fromStart[drawn[0]];
        for (int q = 1; q < steps; ++q)
            length += leg[drawn[q - 1]][drawn[q]];
        if (length < best) {
            best = length;
            bestLetter = drawn[0];
        }

        // Back into the pool, at its end in the order drawn.
        for (int q = 0; q < steps; ++q)
            pool[size + q] = drawn[q];
    }

    for (int p = 0; p < n; ++p)
        letters.letterPool[p] = match.upperLetters[pool[p]];
    if (budget > 0)
        for (int q = 1; q <= 5; ++q)
            letters.candidatePath[q] = ' ';
    if (bestLetter < 0)
        return {};
    return {match.upperLetters[bestLetter], letterCell(match, bestLetter)};
}

} // namespace travolinde
