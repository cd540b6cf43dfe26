// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <chrono>

namespace travolinde {

std::uint64_t splitMix64(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

int uniformBelow(std::mt19937_64& engine, int bound)
{
    if (bound <= 1)
        return 0;
    // The top 32 bits of a draw scaled by the bound: the high half of the product is the
    // number, and the few low halves that would favour some numbers are drawn again. A
    // division is needed only when a low half falls below the bound, so a draw costs one
    // multiplication nearly always (level 7 makes 300,000 of them in one move).
    const auto range = static_cast<std::uint32_t>(bound);
    std::uint64_t product = (engine() >> 32) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = (engine() >> 32) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32);
}

void ClockRandom::reseed()
{
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seq {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    engine.seed(seq);
}

int ClockRandom::below(int bound)
{
    return uniformBelow(engine, bound);
}

} // namespace travolinde
