#include "ai/letter_pool.h"

#include "board/match.h"

namespace travolinde {

void compactPool(Match& match)
{
    for (int e = 0; e < kLetters && match.poolSize > 0; ++e) {
        if (match.available[e] != 0)
            continue;
        for (int p = 0; p < match.poolSize; ++p) {
            if (match.letterPool[p] == match.upperLetters[e]) {
                --match.poolSize;
                match.letterPool[p] = match.letterPool[match.poolSize];
                break;
            }
        }
    }
}

} // namespace travolinde
