// SPDX-License-Identifier: GPL-3.0-or-later
#include "solve/solve_run.h"

#include "platform/seeds.h"
#include "solve/summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <istream>
#include <optional>

namespace travolinde::solve {

// Boards are numbered from 1, and matchSeed is given the number less one. The same seed and number
// deal the same board, so scanOutput can check an old line by dealing it again.
Match dealBoard(std::uint64_t seed, int board)
{
    SeededRandom random(matchSeed(seed, board - 1, 0));
    // The level and the opener draw nothing: any give the same board.
    return dealMatch(random, 1, Side::Player);
}

Match matchOnCells(const std::array<Cell, kLetters>& cells)
{
    return matchOn(cells, 1, Side::Player);
}

std::vector<int> shardBoards(const RunOptions& options)
{
    std::vector<int> boards;
    // With 10 boards and shard 2/3 this gives 2, 5 and 8. A shard above the number of boards gives
    // an empty list.
    for (int board = options.shard; board <= options.boards; board += options.shards)
        boards.push_back(board);
    return boards;
}

ExistingOutput scanOutput(std::istream& in, const RunOptions& options)
{
    ExistingOutput existing;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline meets the end of the file within a line only when that line has no line end.
        // Each line overwrites the flag, so the last one decides.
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
        // Seed and letter count match the run by now, so a difference here means the cells do not
        // belong to the board number. The line does not count that board as done.
        if (solution.cells != letterCells(dealBoard(solution.seed, solution.board))) {
            existing.complaints.push_back(where + "le caselle non sono quelle della tavola "
                + std::to_string(solution.board));
            continue;
        }
        // A line of the best values only does not serve a run that wants all of them; it is
        // sound all the same.
        if (solution.values == Values::all || options.values == Values::best)
            existing.boards.insert(solution.board);
    }
    return existing;
}

// The letters come in the order of ruleNames, MAESTRO's last, and a letter that two rules pick is
// listed twice. `maestro` must not be null: it is always written.
std::vector<int> ruleLetters(const std::array<Cell, kLetters>& cells, int* maestro)
{
    const Match match = matchOnCells(cells);
    std::vector<int> letters;
    for (const std::string& rule : ruleNames())
        letters.push_back(ruleLetter(rule, match));
    *maestro = maestroLetter(match);
    letters.push_back(*maestro);
    return letters;
}

namespace {

std::string clockText(double seconds)
{
    // Adding 0.5 rounds to the nearest second: 3725.4 becomes 3725, shown as 1:02:05.
    const long long whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(
        text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

} // namespace

std::string progressLine(int done, int total, double spent, double current)
{
    constexpr int kWidth = 10;
    // The division rounds down, so 3 boards of 8 give 3 marks and the bar fills only at the end. A
    // total of 0 counts as full, which avoids dividing by it.
    const int filled = total > 0 ? kWidth * done / total : kWidth;
    std::string line = " [" + std::string(static_cast<std::size_t>(filled), '#')
        + std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] " + std::to_string(done)
        + "/" + std::to_string(total) + " tavole";
    if (done > 0) {
        // With 3 boards of 8 done in 60 s and 15 s on the current one: 20 s each, 5 x 20 - 15 = 85
        // s left. A slow last board would make that negative, hence the max with 0.
        const double each = spent / done;
        char text[48];
        std::snprintf(text, sizeof text, "  %.1f s l'una", each);
        line += text;
        line += "  resta " + clockText(std::max(0.0, each * (total - done) - current));
    }
    if (done < total)
        line += "  questa " + clockText(current);
    // The width is fixed because the bar is drawn over itself: a shorter line would leave the tail
    // of the one before.
    line.resize(kProgressColumns, ' ');
    return line;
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
        // Taken before the deal and the rule letters, so their time is in the seconds reported and
        // in the average per board.
        const auto start = Clock::now();
        std::optional<solver::Solver::ProgressGuard> progress;
        if (hooks.progress) {
            hooks.progress(done, total, spent, 0.0);
            // The callback refers to `start`, which lives for one turn of the loop; the guard is
            // declared after it and so is destroyed first.
            progress.emplace(solver.showProgress(
                [&] {
                    hooks.progress(done, total, spent,
                        std::chrono::duration<double>(Clock::now() - start).count());
                },
                std::chrono::seconds(1)));
        }
        const int board = boards[static_cast<std::size_t>(done)];
        const std::array<Cell, kLetters> cells = letterCells(dealBoard(options.seed, board));
        SolvePlan plan;
        plan.values = options.values;
        int maestro = -1;
        // The rules choose among all 26 letters: a board cut down has none of theirs.
        if (plan.values == Values::best && options.letterCount == kLetters)
            plan.exact = ruleLetters(cells, &maestro);
        SolveCost cost;
        BoardSolution solution
            = solveBoard(solver, cells, options.letterCount, budget, &cost, plan);
        cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        solution.seed = options.seed;
        solution.board = board;
        solution.maestro = maestro;
        // A refused line ends the run at once: later boards are not tried, and the solved hook is
        // not called for this one.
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
