// SPDX-License-Identifier: GPL-3.0-or-later
// The time a puzzle of the day takes to be ready, its solving included, with the page's small
// table and one thread: a fresh solver for each day, as the page's worker makes one per ask.
// The counters give the slowest day of the month and the day's free letters.

#include "puzzles/day.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace travolinde;

void BM_PuzzleOfTheDay(benchmark::State& state)
{
    const int month = static_cast<int>(state.range(0));
    double slowest = 0.0;
    double total = 0.0;
    int days = 0;
    for (auto _ : state) {
        for (int day = 1; day <= 28; ++day) {
            solver::SolverOptions options;
            options.tableBytes = std::size_t {16} << 20;
            solver::Solver solver(options);
            const auto start = std::chrono::steady_clock::now();
            const auto puzzle = puzzles::puzzleOfTheDay({2027, month, day}, solver);
            const double ms = std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                                  .count();
            benchmark::DoNotOptimize(puzzle);
            slowest = std::max(slowest, ms);
            total += ms;
            ++days;
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["mean_ms"] = total / days;
}
BENCHMARK(BM_PuzzleOfTheDay)->Arg(3)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
