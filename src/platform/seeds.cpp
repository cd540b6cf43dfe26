// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/seeds.h"

namespace travolinde {

// Draws seeded numbers and derives the seeds of a run's matches.
int SeededRandom::below(int bound)
{
    return uniformBelow(engine, bound);
}

std::uint64_t matchSeed(std::uint64_t runSeed, int index, int stream)
{
    // The index is mixed before the stream is added, so the two do not merely sum.
    return splitMix64(splitMix64(splitMix64(runSeed) ^ static_cast<std::uint64_t>(index))
        + static_cast<std::uint64_t>(stream));
}

} // namespace travolinde
