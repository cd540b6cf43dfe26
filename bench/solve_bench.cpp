// travolinde-solve's work on one board: every start letter solved over one table.
//
// BM_SolveBoard/<search>/<letters>: boards 1 to 3 of seed 1 cut down to `letters` letters,
// each solved from an empty table; reports the time of the three and the nodes per board, for the
// solver as travolinde-solve sets it up (MTD(f) and the early look into the children) and for plain
// alpha-beta with the table, and checks that both find the same values. Whole boards (26
// letters) take minutes: travolinde-solve --stats measures them.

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
    const int letters = static_cast<int>(state.range(1));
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
            const solve::BoardSolution solution = solve::solveBoard(
                solver, solve::cellsOf(solve::dealBoard(1, board)), letters, std::nullopt, &cost);
            nodes += static_cast<double>(cost.nodes);
            auto& found = firstFound[letters];
            if (static_cast<int>(found.size()) < board)
                found.push_back(solution);
            else if (!(found[static_cast<std::size_t>(board - 1)] == solution))
                state.SkipWithError("the two searches disagree on a value");
        }
    }
    state.SetLabel(plain ? "plain alpha-beta+TT" : "MTD(f)+ETC");
    state.counters["nodes/board"]
        = benchmark::Counter(nodes / kBoards, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SolveBoard)
    ->ArgsProduct({{0, 1}, {16, 18, 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
