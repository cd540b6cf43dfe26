// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/letter_pool.h"

namespace travolinde {

// Starts with a full alphabet and later shrinks it in place, so entries from poolSize onwards are
// dead and the order drifts away from alphabetical.
LetterPool::LetterPool()
    : trialCounts {60500, 5000, 360, 50, 10, 30250, 2500, 180, 25, 5}
{
    for (int i = 0; i < kLetters; ++i)
        letterPool[i] = static_cast<char>('A' + i);
    candidatePath.fill(' ');
}

void compactPool(const Match& match, LetterPool& pool)
{
    for (int e = 0; e < kLetters && pool.poolSize > 0; ++e) {
        if (match.isFree(e))
            continue;
        for (int p = 0; p < pool.poolSize; ++p) {
            if (pool.letterPool[p] == upperLetter(e)) {
                // With B used, A B C D becomes A D C; a dropped last entry is merely copied onto
                // itself.
                --pool.poolSize;
                pool.letterPool[p] = pool.letterPool[pool.poolSize];
                break;
            }
        }
    }
}

} // namespace travolinde
