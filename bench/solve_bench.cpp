// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde-solve's work on one board: the start letters solved over one table.
//
// BM_SolveBoard/<search>/<letters>: boards 1 to 3 of seed 1 cut down to `letters` letters,
// each solved from an empty table; reports the time of the three and the nodes per board, for the
// solver as travolinde-solve sets it up (MTD(f) and the early look into the children) and for plain
// alpha-beta with the table, every value (search 1 and 0), and for the best values only (search
// 2: the margin and a best letter exact, the others tested against the best), and checks that
// all find the same values, and the same margins. Whole boards (26 letters) take minutes:
// travolinde-solve --stats measures them.

#include "solve/board_solution.h"
#include "solve/solve_run.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

using namespace travolinde;

constexpr int kBoards = 3;

void BM_SolveBoard(benchmark::State& state)
{
    const bool plain = state.range(0) == 0;
    const bool best = state.range(0) == 2;
    const int letters = static_cast<int>(state.range(1));
    solve::SolvePlan plan;
    plan.values = best ? solve::Values::best : solve::Values::all;
    solver::SolverOptions options;
    options.tableBytes = std::size_t {1} << 28;
    options.nullWindow = !plain;
    options.enhancedCutoff = !plain;
    static std::map<int, std::vector<solve::BoardSolution>> firstFound;
    double nodes = 0.0;
    for (auto _ : state) {
        for (int board = 1; board <= kBoards; ++board) {
            state.PauseTiming();
            solver::Solver solver(options);
            state.ResumeTiming();
            solve::SolveCost cost;
            const solve::BoardSolution solution = solve::solveBoard(solver,
                letterCells(solve::dealBoard(1, board)), letters, std::nullopt, &cost, plan);
            nodes += static_cast<double>(cost.nodes);
            auto& found = firstFound[letters * 2 + (best ? 1 : 0)];
            if (static_cast<int>(found.size()) < board)
                found.push_back(solution);
            else if (!(found[static_cast<std::size_t>(board - 1)] == solution))
                state.SkipWithError("two searches disagree on a value");
            const auto& all = firstFound[letters * 2];
            if (best && static_cast<int>(all.size()) >= board
                && !(all[static_cast<std::size_t>(board - 1)].margin() == solution.margin()))
                state.SkipWithError("the best values disagree with every value on the margin");
        }
    }
    state.SetLabel(plain ? "plain alpha-beta+TT" : best ? "MTD(f)+ETC, best values" : "MTD(f)+ETC");
    state.counters["nodes/board"]
        = benchmark::Counter(nodes / kBoards, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SolveBoard)
    ->ArgsProduct({{0, 1, 2}, {16, 18, 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
