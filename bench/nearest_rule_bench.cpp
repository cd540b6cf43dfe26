// SPDX-License-Identifier: GPL-3.0-or-later
// A level 1 or 2 computer move: the nearest free letter from the computer's cell, on random
// boards with a few letters already taken.

#include "ai/nearest_rule.h"
#include "ai/openings.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

std::vector<Match> midGameBoards(int count)
{
    std::vector<Match> boards;
    for (int seed = 1; seed <= count; ++seed) {
        Match match = randomMatch(static_cast<std::uint64_t>(seed), 2);
        for (char letter : {'A', 'F', 'K', 'P', 'T'})
            markUsed(match, letter);
        // The cell has to be set before push_back, which stores a copy: a later change to match
        // would not reach the board in the list.
        match.computer().row = letterCell(match, 0).row;
        match.computer().col = letterCell(match, 0).col;
        boards.push_back(match);
    }
    return boards;
}

void BM_NearestRule(benchmark::State& state)
{
    auto boards = midGameBoards(64);
    std::size_t k = 0;
    for (auto _ : state) {
        // The counter runs on and the remainder wraps it: with 64 boards, k = 64 comes back to
        // board 0. DoNotOptimize keeps the result in use, so the compiler cannot drop the call.
        benchmark::DoNotOptimize(nearestRule(boards[k++ % boards.size()]));
    }
}
BENCHMARK(BM_NearestRule);

void BM_OpenCentre(benchmark::State& state)
{
    auto boards = midGameBoards(64);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(openCentre(boards[k++ % boards.size()]));
    }
}
BENCHMARK(BM_OpenCentre);

} // namespace
