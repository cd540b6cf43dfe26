// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Seeded random numbers, the same for the same seed on every platform: the arena's and the
// batch solver's matches, board n of a run dealt alike by both.

#include "platform/random.h"

#include <cstdint>
#include <random>

namespace travolinde {

// A generator that draws the same numbers for the same seed on every platform; the arena
// seeds each match itself.
struct SeededRandom final : Random {
    explicit SeededRandom(std::uint64_t seed = 0)
        : engine(seed)
    {
    }
    std::mt19937_64 engine;
    int below(int bound) override;
};

// The seed of one of the generators of match `index` of a run: the board (stream 0), the
// computer (1) and the opponent (2). Match k of every pairing gets the same board.
std::uint64_t matchSeed(std::uint64_t runSeed, int index, int stream);

// The three generators of match `index` of a run.
struct MatchGenerators {
    MatchGenerators(std::uint64_t runSeed, int index)
        : board(matchSeed(runSeed, index, 0))
        , computer(matchSeed(runSeed, index, 1))
        , opponent(matchSeed(runSeed, index, 2))
    {
    }
    SeededRandom board;
    SeededRandom computer;
    SeededRandom opponent;
};

} // namespace travolinde
