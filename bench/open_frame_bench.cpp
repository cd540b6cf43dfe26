// SPDX-License-Identifier: GPL-3.0-or-later
// The frame opening of levels 4 to 7 on boards as dealt: the fast search of the densest
// rectangle beside the plain reading that counts every rectangle cell by cell.

#include "ai/openings.h"
#include "open_frame_reference.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

std::vector<Match> dealtBoards(int count)
{
    std::vector<Match> boards;
    for (int seed = 1; seed <= count; ++seed)
        boards.push_back(randomMatch(static_cast<std::uint64_t>(seed) * 7919, 4));
    return boards;
}

void BM_OpenFrame(benchmark::State& state)
{
    const auto boards = dealtBoards(64);
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(openFrame(boards[k++ % boards.size()]));
}
BENCHMARK(BM_OpenFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenFramePlain(benchmark::State& state)
{
    const auto boards = dealtBoards(64);
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainOpenFrame(boards[k++ % boards.size()]));
}
BENCHMARK(BM_OpenFramePlain)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
