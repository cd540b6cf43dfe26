// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

namespace travolinde {

// The random generator, handed to whoever draws: the placement of the letters, the random
// starter, the level 1 opening and level 7's samples.
struct Random {
    virtual ~Random() = default;
    // Called by the game at every new match; a generator that follows the clock starts afresh
    // there, a seeded one keeps its stream.
    virtual void reseed() { }
    // A uniform whole number from 0 to bound - 1.
    virtual int below(int bound) = 0;
};

// SplitMix64: the golden-ratio step added to `x`, then mixed so every bit of the result
// depends on every bit of `x`. Used to derive seeds and as a small fast generator.
std::uint64_t splitMix64(std::uint64_t x);

// A uniform whole number from 0 to bound - 1 drawn from `engine` by rejection, the same on
// every standard library.
int uniformBelow(std::mt19937_64& engine, int bound);

// The program's generator: reseeded from a high-resolution clock at every match, so two
// matches begun within the same second still get different boards.
struct ClockRandom final : Random {
    std::mt19937_64 engine;
    void reseed() override;
    int below(int bound) override;
};

} // namespace travolinde
