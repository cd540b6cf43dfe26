// SPDX-License-Identifier: GPL-3.0-or-later
// Level 7's slowest computer moves: the look-ahead of turn 3 and the sampled search of turn 8
// in a match the computer opened (20 free letters, 60500 samples), each beside the plain
// path-by-path reading on the same positions.

#include "ai/look_ahead.h"
#include "ai/sampled_search.h"
#include "level7_play.h"
#include "plain_planner.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

// Builds the 16 matches for a turn on the first call and returns the same list afterwards, so a
// search and its plain counterpart are timed on identical positions. The turn is used directly as
// an index into 13 slots, so it must lie between 0 and 12.
const std::vector<Level7Match>& positions(int turn)
{
    static std::vector<Level7Match> byTurn[13];
    std::vector<Level7Match>& list = byTurn[turn];
    // An empty list means this turn has not been played out yet.
    if (list.empty())
        for (std::uint64_t seed = 1; seed <= 16; ++seed)
            list.push_back(playLevel7(seed, Side::Computer, false, turn));
    return list;
}

template <Proposal (*search)(Level7Match&)> void lookAheadTurn3(benchmark::State& state)
{
    // Fetched before the timed loop, which keeps playing the matches out of the measurement.
    const auto& boards = positions(3);
    std::size_t k = 0;
    for (auto _ : state) {
        // The search takes a non-const reference, so it gets a copy and the shared list stays
        // unchanged for later runs. With 16 boards, the 17th iteration is back at the first.
        Level7Match match = boards[k++ % boards.size()];
        benchmark::DoNotOptimize(search(match));
    }
}

template <Proposal (*search)(Level7Match&, Random&)> void sampledTurn8(benchmark::State& state)
{
    const auto& boards = positions(8);
    ClockRandom random;
    // Seeded once per run; the iterations then draw on from the same generator.
    random.reseed();
    std::size_t k = 0;
    for (auto _ : state) {
        Level7Match match = boards[k++ % boards.size()];
        benchmark::DoNotOptimize(search(match, random));
    }
}

void BM_LookAheadTurn3(benchmark::State& state)
{
    lookAheadTurn3<lookAheadSearch>(state);
}
void BM_LookAheadTurn3Plain(benchmark::State& state)
{
    lookAheadTurn3<plainLookAheadSearch>(state);
}
void BM_SampledTurn8(benchmark::State& state)
{
    sampledTurn8<sampledSearch>(state);
}
void BM_SampledTurn8Plain(benchmark::State& state)
{
    sampledTurn8<plainSampledSearch>(state);
}

BENCHMARK(BM_LookAheadTurn3)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_LookAheadTurn3Plain)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SampledTurn8)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_SampledTurn8Plain)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
