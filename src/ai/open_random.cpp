#include "ai/openings.h"
#include "board/match.h"
#include "platform/random.h"

namespace travolinde {

char openRandom(const Match& match, Random& random)
{
    for (;;) {
        int i = random.below(kLetters);
        if (match.available[i])
            return match.upperLetters[i];
    }
}

} // namespace travolinde
