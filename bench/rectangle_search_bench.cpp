// SPDX-License-Identifier: GPL-3.0-or-later
// A level 5 or level 6 computer move, the fast search beside the plain reading, on random
// positions spread over the turns 1 to 12. Each position is timed on its own (the best of the
// repetitions); the counters give the median and the slowest position in milliseconds.

#include "ai/rectangle_rule.h"
#include "ai/tour_rule.h"
#include "rectangle_search_reference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

// perTurn positions for each turn, who opened alternating.
std::vector<Match> positions(int perTurn, int level)
{
    std::vector<Match> all;
    for (int turn = 1; turn <= 12; ++turn)
        for (int k = 0; k < perTurn; ++k)
            all.push_back(positionAtTurn(
                static_cast<std::uint64_t>(100 * turn + k), turn, k % 2 == 0, level));
    return all;
}

template <class Move>
void timeEachPosition(benchmark::State& state, std::vector<Match> all, Move move)
{
    std::vector<double> fastest(all.size(), 1e9);
    for (auto _ : state)
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(move(all[i]));
            const std::chrono::duration<double, std::milli> took
                = std::chrono::steady_clock::now() - start;
            fastest[i] = std::min(fastest[i], took.count());
        }
    std::sort(fastest.begin(), fastest.end());
    const std::size_t n = fastest.size();
    state.counters["median_ms"]
        = n % 2 ? fastest[n / 2] : (fastest[n / 2 - 1] + fastest[n / 2]) / 2;
    state.counters["max_ms"] = fastest.back();
    state.counters["positions"] = static_cast<double>(n);
}

void BM_Level5Fast(benchmark::State& state)
{
    timeEachPosition(state, positions(10, 5), [](Match& m) { return rectangleRule(m); });
}
BENCHMARK(BM_Level5Fast)->Unit(benchmark::kMillisecond);

void BM_Level5Plain(benchmark::State& state)
{
    timeEachPosition(state, positions(1, 5), [](Match& m) { return plainRectangleRule(m); });
}
BENCHMARK(BM_Level5Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Level6Fast(benchmark::State& state)
{
    timeEachPosition(state, positions(10, 6), [](Match& m) {
        TourMatch seen = m;
        return tourRule(seen);
    });
}
BENCHMARK(BM_Level6Fast)->Unit(benchmark::kMillisecond);

void BM_Level6Plain(benchmark::State& state)
{
    timeEachPosition(state, positions(1, 6), [](Match& m) {
        TourMatch seen = m;
        return plainTourRule(seen);
    });
}
BENCHMARK(BM_Level6Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
