// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/openings.h"
#include "engine/match.h"
#include "platform/random.h"

namespace travolinde {

// Draws again until a free letter comes up, so the loop ends only if one exists.
char openRandom(const Match& match, Random& random)
{
    for (;;) {
        int i = random.below(kLetters);
        if (match.isFree(i))
            return upperLetter(i);
    }
}

} // namespace travolinde
