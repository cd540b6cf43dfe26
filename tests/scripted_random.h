// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests' generator: it lives here, beside the tests, so the game itself holds no double.

#include "platform/random.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace travolinde {

// Hands out the scripted numbers (each reduced below the bound), then goes on with a
// fixed-seed sequence so a scripted session never runs dry.
struct ScriptedRandom final : Random {
    explicit ScriptedRandom(std::vector<int> numbers = {}, std::uint64_t seed = 1)
        : script(std::move(numbers))
        , fallback(seed)
    {
    }
    std::vector<int> script;
    std::size_t next = 0;
    std::mt19937_64 fallback;
    int draws = 0;
    int below(int bound) override
    {
        ++draws;
        if (bound < 1)
            return 0;
        if (next < script.size()) {
            int value = script[next++] % bound;
            return value < 0 ? value + bound : value;
        }
        return uniformBelow(fallback, bound);
    }
};

} // namespace travolinde
