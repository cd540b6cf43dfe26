// SPDX-License-Identifier: GPL-3.0-or-later
// The solver on the positions a match meets from turn 1 on.
//
// BM_SolverSet/<technique>/<free>: one set of positions with `free` free letters, each reached
// by nearest-letter play from random start letters, solved from an empty table; reports the
// mean time and nodes per position and checks that every technique finds the same values.
// BM_SolverMatch: whole matches from 24 free letters down to 2, both sides played by their own
// solver set up as MAESTRO's, that keeps its table from move to move; reports the median and the
// slowest move, the slowest move at 18 free letters or fewer, and the peak memory.
// BM_SolverWarmStart: the set from a fresh table with its pages written ahead or not.
// Run with --benchmark_filter=Solver; the load of the machine is worth noting beside it.

#include "levels/maestro_player.h"
#include "solver/solver.h"
#include "solver_positions.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using travolinde::Position;
using travolinde::solver::Solver;
using travolinde::solver::SolverOptions;

enum Technique { kPlain, kNullWindow, kEnhancedCutoff, kCostBounds, kAll, kTwoThreads };

SolverOptions optionsFor(int technique)
{
    SolverOptions options;
    if (const char* mib = std::getenv("SOLVER_TABLE_MIB"))
        options.tableBytes = std::size_t(std::atoi(mib)) << 20;
    options.nullWindow = technique != kPlain;
    options.enhancedCutoff
        = technique == kEnhancedCutoff || technique == kAll || technique == kTwoThreads;
    if (technique == kTwoThreads)
        options.threads = 2;
    options.costBounds = technique == kCostBounds || technique == kAll;
    return options;
}

// The solver as MAESTRO sets it up on this machine; SOLVER_THREADS overrides its threads.
SolverOptions maestroOptions()
{
    SolverOptions options = travolinde::MaestroSettings::defaultSolverOptions();
    if (const char* threads = std::getenv("SOLVER_THREADS"))
        options.threads = std::atoi(threads);
    return options;
}

const char* nameOf(int technique)
{
    static const char* names[] = {"plain alpha-beta+TT", "MTD(f)", "MTD(f)+ETC",
        "MTD(f)+cost bounds", "MTD(f)+ETC+cost bounds", "MTD(f)+ETC, 2 threads"};
    return names[technique];
}

int setSize(int free)
{
    return free >= 22 ? 6 : 12;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_SolverSet(benchmark::State& state)
{
    const int technique = static_cast<int>(state.range(0));
    const int free = static_cast<int>(state.range(1));
    static std::map<std::pair<std::uint64_t, int>, int> values;
    // SOLVER_SEED: that position of the set alone (for callgrind); SOLVER_PRINT: each
    // position's value, letter and nodes on standard error, to set two builds side by side.
    const int onlySeed = std::getenv("SOLVER_SEED") ? std::atoi(std::getenv("SOLVER_SEED")) : 0;
    const bool printing = std::getenv("SOLVER_PRINT") != nullptr;
    double spent = 0;
    double nodes = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= setSize(free); ++seed) {
            if (onlySeed != 0 && seed != onlySeed)
                continue;
            const Position p = travolinde::testing::nearestPlayPosition(seed, free);
            Solver solver(optionsFor(technique));
            const auto start = std::chrono::steady_clock::now();
            const auto r = solver.solve(p);
            spent += seconds(std::chrono::steady_clock::now() - start);
            nodes += static_cast<double>(r.nodes);
            if (printing)
                std::fprintf(stderr, "set %s free %d seed %d: value %d letter %d nodes %llu\n",
                    nameOf(technique), free, seed, r.value, r.move,
                    static_cast<unsigned long long>(r.nodes));
            const auto [known, added] = values.emplace(std::pair(seed, free), r.value);
            if (!added && known->second != r.value)
                state.SkipWithError("the techniques disagree on a value");
        }
    }
    const double positions
        = static_cast<double>(state.iterations() * (onlySeed != 0 ? 1 : setSize(free)));
    state.SetLabel(nameOf(technique));
    state.counters["ms_mean"] = 1000 * spent / positions;
    state.counters["nodes_mean"] = nodes / positions;
    state.counters["Mnodes_per_s"] = nodes / spent / 1e6;
}

void techniqueSets(benchmark::internal::Benchmark* b)
{
    for (int technique : {kPlain, kNullWindow, kEnhancedCutoff, kCostBounds, kAll, kTwoThreads})
        for (int free : {10, 14, 18, 20, 22, 24})
            if (free < 24 || technique != kPlain)
                b->Args({technique, free});
}
BENCHMARK(BM_SolverSet)->Apply(techniqueSets)->Iterations(1)->Unit(benchmark::kMillisecond);

// BM_SolverWarmStart/<warm>/<free>: the same set solved by MAESTRO's solver (one thread)
// from a fresh table, its pages written ahead (warm 1) or not (0); the time and the process's
// CPU time (the kernel's zeroing of fresh pages included) of the solves alone, and the time
// the writing ahead took, which MAESTRO spends while the other side chooses its start letter.
void BM_SolverWarmStart(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    const int free = static_cast<int>(state.range(1));
    double spent = 0;
    double cpu = 0;
    double warming = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= setSize(free); ++seed) {
            const Position p = travolinde::testing::nearestPlayPosition(seed, free);
            SolverOptions options = maestroOptions();
            options.threads = 1;
            Solver solver(options);
            if (warm) {
                const auto start = std::chrono::steady_clock::now();
                solver.warmTable();
                warming += seconds(std::chrono::steady_clock::now() - start);
            }
            const std::clock_t cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(solver.solve(p));
            spent += seconds(std::chrono::steady_clock::now() - start);
            cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        }
    }
    const double positions = static_cast<double>(state.iterations() * setSize(free));
    state.counters["ms_mean"] = 1000 * spent / positions;
    state.counters["cpu_ms_mean"] = 1000 * cpu / positions;
    state.counters["warm_ms_mean"] = 1000 * warming / positions;
}
BENCHMARK(BM_SolverWarmStart)
    ->ArgsProduct({{0, 1}, {20, 22, 24}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SolverMatch(benchmark::State& state)
{
    const int boards = static_cast<int>(state.range(0));
    std::vector<double> moves;
    double at18 = 0;
    std::map<int, double> slowestAt;
    double spent = 0;
    double nodes = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= boards; ++seed) {
            Position p = travolinde::testing::nearestPlayPosition(seed, 24);
            Solver sides[2] = {Solver(maestroOptions()), Solver(maestroOptions())};
            for (int side = 0; p.freeMask != 0; side ^= 1) {
                const auto start = std::chrono::steady_clock::now();
                const auto r = sides[side].solve(p);
                const double took = seconds(std::chrono::steady_clock::now() - start);
                if (!r.proven || r.move < 0) {
                    state.SkipWithError("a move was not proven");
                    return;
                }
                moves.push_back(took);
                spent += took;
                nodes += static_cast<double>(r.nodes);
                double& slowest = slowestAt[std::popcount(p.freeMask)];
                slowest = std::max(slowest, took);
                if (std::popcount(p.freeMask) <= 18)
                    at18 = std::max(at18, took);
                p = p.after(r.move);
            }
        }
    }
    std::sort(moves.begin(), moves.end());
    state.counters["moves"] = static_cast<double>(moves.size());
    state.counters["median_ms"] = 1000 * moves[moves.size() / 2];
    state.counters["slowest_ms"] = 1000 * moves.back();
    state.counters["slowest_at_18_free_ms"] = 1000 * at18;
    state.counters["Mnodes_per_s"] = nodes / spent / 1e6;
    for (int free : {24, 23, 22, 20})
        state.counters["slowest_at_" + std::to_string(free) + "_ms"] = 1000 * slowestAt[free];
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["threads"] = maestroOptions().threads;
}
BENCHMARK(BM_SolverMatch)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
