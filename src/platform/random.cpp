#include "platform/random.h"

#include <chrono>

namespace travolinde {

int uniformBelow(std::mt19937_64& engine, int bound)
{
    if (bound <= 1)
        return 0;
    const auto range = static_cast<std::uint64_t>(bound);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t value = engine();
    while (value >= limit)
        value = engine();
    return static_cast<int>(value % range);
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

ScriptedRandom::ScriptedRandom(std::vector<int> numbers, std::uint64_t seed)
    : script(std::move(numbers))
    , fallback(seed)
{
}

int ScriptedRandom::below(int bound)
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

} // namespace travolinde
