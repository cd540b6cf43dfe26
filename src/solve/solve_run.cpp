#include "solve/solve_run.h"

#include "platform/seeds.h"

#include <chrono>
#include <istream>
#include <optional>

namespace travolinde::solve {

Match dealBoard(std::uint64_t seed, int board)
{
    SeededRandom random(matchSeed(seed, board - 1, 0));
    // The level and the opener draw nothing: any give the same board.
    return dealMatch(random, 1, Side::Player);
}

std::array<Cell, kLetters> cellsOf(const Match& match)
{
    std::array<Cell, kLetters> cells {};
    for (int i = 0; i < kLetters; ++i)
        cells[i] = letterCell(match, i);
    return cells;
}

Match matchOnCells(const std::array<Cell, kLetters>& cells)
{
    return matchOn(cells, 1, Side::Player);
}

std::vector<int> shardBoards(const RunOptions& options)
{
    std::vector<int> boards;
    for (int board = options.shard; board <= options.boards; board += options.shards)
        boards.push_back(board);
    return boards;
}

ExistingOutput scanOutput(std::istream& in, const RunOptions& options)
{
    ExistingOutput existing;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        existing.endsMidLine = in.eof();
        const std::string where = "riga " + std::to_string(number) + ": ";
        const ReadLine read = readSolutionLine(line);
        if (!read.solution) {
            existing.complaints.push_back(where + read.error);
            continue;
        }
        const BoardSolution& solution = *read.solution;
        if (solution.seed != options.seed || solution.letterCount != options.letterCount) {
            existing.complaints.push_back(where + "tavola di un'altra corsa (seme "
                + std::to_string(solution.seed) + ", " + std::to_string(solution.letterCount)
                + " lettere)");
            continue;
        }
        if (solution.cells != cellsOf(dealBoard(solution.seed, solution.board))) {
            existing.complaints.push_back(where + "le caselle non sono quelle della tavola "
                + std::to_string(solution.board));
            continue;
        }
        existing.boards.insert(solution.board);
    }
    return existing;
}

bool solveBoards(const RunOptions& options, const std::vector<int>& boards,
    const std::function<bool(const std::string&)>& write, const RunHooks& hooks)
{
    using Clock = std::chrono::steady_clock;
    solver::SolverOptions solverOptions;
    solverOptions.tableBytes = options.tableMiB << 20;
    solverOptions.threads = options.threads;
    if (options.plainSearch) {
        solverOptions.nullWindow = false;
        solverOptions.enhancedCutoff = false;
    }
    solver::Solver solver(solverOptions);
    std::optional<std::chrono::nanoseconds> budget;
    if (options.budgetSeconds)
        budget = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(*options.budgetSeconds));

    const int total = static_cast<int>(boards.size());
    double spent = 0.0;
    for (int done = 0; done < total; ++done) {
        const auto start = Clock::now();
        std::optional<solver::Solver::ProgressGuard> progress;
        if (hooks.progress) {
            hooks.progress(done, total, spent, 0.0);
            progress.emplace(solver.showProgress(
                [&] {
                    hooks.progress(done, total, spent,
                        std::chrono::duration<double>(Clock::now() - start).count());
                },
                std::chrono::seconds(1)));
        }
        const int board = boards[static_cast<std::size_t>(done)];
        SolveCost cost;
        BoardSolution solution = solveBoard(
            solver, cellsOf(dealBoard(options.seed, board)), options.letterCount, budget, &cost);
        solution.seed = options.seed;
        solution.board = board;
        if (!write(solutionLine(solution)))
            return false;
        spent += cost.seconds;
        if (hooks.solved)
            hooks.solved(solution, cost);
    }
    if (hooks.progress)
        hooks.progress(total, total, spent, 0.0);
    return true;
}

} // namespace travolinde::solve
