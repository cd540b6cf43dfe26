// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde-solve: the value of every start letter of a board, the lines that keep them, runs
// that resume and split, and the summary of the boards.

#include "engine/distance.h"
#include "pty_run.h"
#include "solve/board_solution.h"
#include "solve/solve_options.h"
#include "solve/solve_run.h"
#include "solve/summary.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace travolinde::solve {
namespace {

using Cells = std::array<Cell, kLetters>;

// The plain reading of a game cut down to letters A onwards: every pick tried, no pruning,
// each position worked out once. The value is the other side's metres still to come minus
// the mover's.
class PlainGame {
public:
    PlainGame(const Cells& cells, int count)
        : cells_(cells)
        , count_(count)
        , memo_((std::size_t {1} << count) * static_cast<std::size_t>((count + 1) * (count + 1)),
              kUnknown)
    {
    }

    // The opener's margin after taking start letter i.
    int startValue(int i) { return -value(((1u << count_) - 1) & ~(1u << i), count_, i); }

private:
    static constexpr int kUnknown = -30000;

    // `none` (count_) stands for a side with no letter yet.
    int value(std::uint32_t free, int moverLast, int otherLast)
    {
        if (free == 0)
            return 0;
        int& known = memo_[(free * static_cast<std::size_t>(count_ + 1)
                               + static_cast<std::size_t>(moverLast))
                * static_cast<std::size_t>(count_ + 1)
            + static_cast<std::size_t>(otherLast)];
        if (known != kUnknown)
            return known;
        int best = -100000;
        for (int i = 0; i < count_; ++i) {
            if ((free >> i & 1u) == 0)
                continue;
            const int leg = moverLast == count_
                ? 0
                : legMetres(
                    cells_[moverLast].row, cells_[moverLast].col, cells_[i].row, cells_[i].col);
            best = std::max(best, -leg - value(free & ~(1u << i), otherLast, i));
        }
        known = best;
        return best;
    }

    Cells cells_;
    int count_;
    std::vector<int> memo_;
};

solver::SolverOptions smallTable()
{
    solver::SolverOptions options;
    options.tableBytes = std::size_t {1} << 22;
    return options;
}

TEST(SolveBoard, EveryStartLetterMatchesAPlainSearchOnBoardsCutToTwelveLetters)
{
    solver::Solver solver(smallTable());
    for (int board = 1; board <= 4; ++board) {
        SCOPED_TRACE(board);
        const Cells cells = letterCells(dealBoard(7, board));
        const BoardSolution solution = solveBoard(solver, cells, 12, std::nullopt);
        PlainGame plain(cells, 12);
        int margin = -1000;
        int best = -1;
        for (int i = 0; i < 12; ++i) {
            const int value = plain.startValue(i);
            EXPECT_EQ(solution.letters[i], (LetterValue {value, value})) << "letter " << i;
            if (value > margin) {
                margin = value;
                best = i;
            }
        }
        EXPECT_TRUE(solution.solved());
        EXPECT_EQ(solution.margin(), (LetterValue {margin, margin}));
        EXPECT_EQ(solution.best(), best);
    }
}

// The best values against every value, both against the plain reading: the margin and the
// best letter exact, the letters asked for exact, every other letter exact or bounded above
// at or over its true value; with one thread and with two searching (and testing) together.
TEST(SolveBoard, BestAndAllValuesAgreeWithAPlainSearchOnBoardsCutToThirteenLetters)
{
    for (int board = 1; board <= 3; ++board) {
        const Cells cells = letterCells(dealBoard(2, board));
        PlainGame plain(cells, 13);
        solver::Solver allSolver(smallTable());
        const BoardSolution all = solveBoard(allSolver, cells, 13, std::nullopt);
        for (const int threads : {1, 2}) {
            SCOPED_TRACE("board " + std::to_string(board) + ", threads " + std::to_string(threads));
            solver::SolverOptions options = smallTable();
            options.threads = threads;
            options.parallelMinFree = 10;
            solver::Solver solver(options);
            SolvePlan plan;
            plan.values = Values::best;
            plan.exact = {4, 11};
            const BoardSolution best = solveBoard(solver, cells, 13, std::nullopt, nullptr, plan);
            ASSERT_TRUE(best.solved());
            EXPECT_EQ(best.values, Values::best);
            EXPECT_FALSE(best.budgetSeconds);
            int margin = -1000;
            for (int i = 0; i < 13; ++i)
                margin = std::max(margin, plain.startValue(i));
            EXPECT_EQ(best.margin(), (LetterValue {margin, margin}));
            ASSERT_GE(best.best(), 0);
            EXPECT_EQ(plain.startValue(best.best()), margin);
            int exact = 0;
            for (int i = 0; i < 13; ++i) {
                const int value = plain.startValue(i);
                EXPECT_EQ(all.letters[i], (LetterValue {value, value})) << "letter " << i;
                const LetterValue& v = best.letters[i];
                if (v.proven()) {
                    ++exact;
                    EXPECT_EQ(v, all.letters[i]) << "letter " << i;
                } else {
                    EXPECT_EQ(v.lower, -kWidestMargin) << "letter " << i;
                    EXPECT_GE(v.upper, value) << "letter " << i;
                    EXPECT_LE(v.upper, margin) << "letter " << i;
                }
            }
            EXPECT_TRUE(best.letters[4].proven());
            EXPECT_TRUE(best.letters[11].proven());
            // Most letters are only tested: that is where the time goes.
            EXPECT_LT(exact, 13);
            // The line keeps it all.
            const ReadLine read = readSolutionLine(solutionLine(best));
            ASSERT_TRUE(read.solution) << read.error;
            EXPECT_EQ(*read.solution, best);
        }
    }
}

TEST(SolveBoard, ABoardStoppedByItsBudgetKeepsBoundsAroundTheTrueValues)
{
    const Cells cells = letterCells(dealBoard(3, 1));
    PlainGame plain(cells, 15);
    // Budgets from 2 ms up, until one stops the board after some letter has bounds of its
    // own: how far a budget goes depends on the machine and its load.
    bool seen = false;
    for (double ms = 2.0; ms <= 5000.0 && !seen; ms *= 1.5) {
        SCOPED_TRACE(ms);
        solver::Solver solver(smallTable());
        const BoardSolution solution = solveBoard(solver, cells, 15,
            std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::duration<double, std::milli>(ms)));
        if (solution.solved())
            break;
        ASSERT_TRUE(solution.budgetSeconds.has_value());
        EXPECT_EQ(solution.best(), -1);
        for (int i = 0; i < 15; ++i) {
            const int value = plain.startValue(i);
            EXPECT_LE(solution.letters[i].lower, value) << "letter " << i;
            EXPECT_GE(solution.letters[i].upper, value) << "letter " << i;
            seen
                = seen || solution.letters[i].upper - solution.letters[i].lower < 2 * kWidestMargin;
        }
    }
    EXPECT_TRUE(seen);
}

TEST(SolveBoard, BoardsAreDealtAsTheArenaDealsItsMatches)
{
    // The arena's first two matches of seed 1 (as its records file shows them) are played on
    // boards 1 and 2 of seed 1.
    const Cells cells = letterCells(dealBoard(1, 1));
    EXPECT_EQ(cells[0], (Cell {18, 16}));
    EXPECT_EQ(cells[25], (Cell {6, 10}));
    EXPECT_EQ(letterCells(dealBoard(1, 2))[0], (Cell {5, 15}));
    EXPECT_EQ(letterCells(matchOnCells(cells)), cells);
}

BoardSolution sampleSolution()
{
    BoardSolution solution;
    solution.seed = 5;
    solution.board = 3;
    solution.cells = letterCells(dealBoard(5, 3));
    for (int i = 0; i < kLetters; ++i)
        solution.letters[i] = {i % 7 - 3, i % 7 - 3};
    return solution;
}

TEST(SolutionLine, ReadsBackWhatItWrites)
{
    BoardSolution solved = sampleSolution();
    BoardSolution unsolved = solved;
    unsolved.letters[4] = {-2, 9};
    unsolved.budgetSeconds = 2.5;
    BoardSolution cut = solved;
    cut.letterCount = 12;
    // The best values: the best letter (G) and MAESTRO's exact, the others at most something.
    BoardSolution best = solved;
    best.values = Values::best;
    best.maestro = 1;
    for (int i = 0; i < kLetters; ++i)
        if (i != 6 && i != 1)
            best.letters[i] = {-kWidestMargin, i % 4};
    BoardSolution bestUnsolved = best;
    bestUnsolved.letters[9] = {-kWidestMargin, kWidestMargin};
    bestUnsolved.letters[10] = {-4, 2};
    bestUnsolved.budgetSeconds = 30.0;
    for (const BoardSolution& solution : {solved, unsolved, cut, best, bestUnsolved}) {
        const ReadLine read = readSolutionLine(solutionLine(solution));
        ASSERT_TRUE(read.solution) << read.error;
        EXPECT_EQ(*read.solution, solution);
    }
    const std::string line = solutionLine(solved);
    EXPECT_NE(line.find("\"margin\":3,\"best\":\"G\""), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
    BoardSolution firstBest = solved;
    firstBest.letters[0] = {3, 3};
    EXPECT_NE(solutionLine(firstBest).find("\"best\":\"A\""), std::string::npos);
    EXPECT_NE(solutionLine(unsolved).find("\"solved\":false,\"budget\":2.5,\"margin\":[3,9]"),
        std::string::npos);
    EXPECT_NE(solutionLine(best).find("\"solved\":true,\"exact\":\"best\",\"margin\":3,"
                                      "\"best\":\"G\",\"maestro\":\"B\",\"values\":[\"<=0\",-2,"
                                      "\"<=2\","),
        std::string::npos)
        << solutionLine(best);
    EXPECT_NE(solutionLine(bestUnsolved).find("\"<=0\",[-540,540],[-4,2],"), std::string::npos)
        << solutionLine(bestUnsolved);
}

TEST(SolutionLine, LinesThatCannotBeUsedAreRefusedWithAReason)
{
    const std::string good = solutionLine(sampleSolution());
    auto cellText = [](int i) {
        const Cell cell = sampleSolution().cells[i];
        std::string text = "[";
        text += std::to_string(cell.row);
        text += ',';
        text += std::to_string(cell.col);
        text += ']';
        return text;
    };
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    const struct {
        std::string line;
        std::string reason;
    } cases[] = {
        // Cut short by a stop in the middle of a write.
        {good.substr(0, 60), "JSON"},
        {"", "JSON"},
        // A match record of the game or the arena.
        {"{\"format\":1,\"level\":7,\"opener\":\"player\",\"cells\":[]}", "travolinde-solve"},
        {replaced("\"format\":1", "\"format\":2"), "formato"},
        {replaced("\"seed\":5", "\"seed\":-5"), "seme"},
        {replaced("\"board\":3", "\"board\":0"), "tavola"},
        {replaced("\"cells\":[[", "\"cells\":[[99,"), "casella"},
        // Two letters on one cell.
        {replaced(cellText(0), cellText(1)), "casella della lettera B"},
        {replaced("\"margin\":3", "\"margin\":4"), "margin"},
        {replaced("\"best\":\"G\"", "\"best\":\"K\""), "best"},
        {replaced("\"solved\":true", "\"solved\":false"), "solved"},
        {replaced("\"values\":[-3", "\"values\":[[5,-3]"), "valore"},
        {replaced("\"values\":[-3,", "\"values\":["), "un valore per lettera"},
        {replaced("\"values\":[-3", "\"values\":[\"<=x\""), "valore della lettera A"},
        {replaced("\"values\":[-3", "\"values\":[\"<= 2\""), "valore della lettera A"},
        {replaced("\"values\":[-3", "\"values\":[\"<=540\""), "valore della lettera A"},
        {replaced("\"solved\":true", "\"solved\":true,\"exact\":\"all\""), "exact"},
        {replaced("\"best\":\"G\"", "\"best\":\"G\",\"maestro\":\"a\""), "maestro"},
        // MAESTRO's letter without an exact value.
        {replaced("\"solved\":true,\"margin\":3,\"best\":\"G\",\"values\":[-3",
             "\"solved\":true,\"exact\":\"best\",\"margin\":3,\"best\":\"G\",\"maestro\":\"A\","
             "\"values\":[\"<=-3\""),
            "maestro"},
    };
    for (const auto& c : cases) {
        const ReadLine read = readSolutionLine(c.line);
        EXPECT_FALSE(read.solution) << c.line;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.line << "\n" << read.error;
    }
}

TEST(SolveRun, ShardsSplitTheBoardsWithoutGapsOrOverlap)
{
    RunOptions options;
    options.boards = 7;
    options.shards = 3;
    std::vector<int> all;
    for (int shard = 1; shard <= 3; ++shard) {
        options.shard = shard;
        const std::vector<int> boards = shardBoards(options);
        all.insert(all.end(), boards.begin(), boards.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int> {1, 2, 3, 4, 5, 6, 7}));
    options.shard = 2;
    EXPECT_EQ(shardBoards(options), (std::vector<int> {2, 5}));
}

// The program itself, on boards cut to a few letters and a small table.
struct Program {
    std::string out, err;
    int status = -1;
};

// `to` is where standard output goes; empty, a file read back into `out`.
Program solveProgram(const std::string& arguments, const std::string& to = "")
{
    const std::string outPath = testing::tempPath("solve", "stdout");
    const std::string errPath = testing::tempPath("solve", "stderr");
    const std::string command = std::string("\"") + TRAVOLINDE_SOLVE + "\" " + arguments + " >\""
        + (to.empty() ? outPath : to) + "\" 2>\"" + errPath + "\" </dev/null";
    Program program;
    const int status = std::system(command.c_str());
    program.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    program.out = testing::readFile(outPath);
    program.err = testing::readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return program;
}

const std::string kSmall = "--seed 11 --letters 10 --table-mib 4 --threads 1 ";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SolveProgram, ARunStoppedAndStartedAgainOrSplitInTwoWritesTheLinesOfOneRun)
{
    const std::string whole = testing::tempPath("solve", "whole");
    const std::string resumed = testing::tempPath("solve", "resumed");
    const std::string first = testing::tempPath("solve", "first");
    const std::string second = testing::tempPath("solve", "second");
    for (const std::string& path : {whole, resumed, first, second})
        std::remove(path.c_str());

    ASSERT_EQ(solveProgram(kSmall + "--boards 6 --output " + whole).status, 0);
    const std::vector<std::string> one = linesOf(testing::readFile(whole));
    ASSERT_EQ(one.size(), 6u);

    // A stop after two boards leaves their lines; the next run adds the other four.
    ASSERT_EQ(solveProgram(kSmall + "--boards 2 --output " + resumed).status, 0);
    ASSERT_EQ(solveProgram(kSmall + "--boards 6 --output " + resumed).status, 0);
    EXPECT_EQ(testing::readFile(resumed), testing::readFile(whole));
    // A run with nothing left to do adds nothing, and says so.
    const Program idle = solveProgram(kSmall + "--boards 6 --output " + resumed);
    ASSERT_EQ(idle.status, 0);
    EXPECT_EQ(testing::readFile(resumed), testing::readFile(whole));
    EXPECT_NE(idle.err.find("niente da fare"), std::string::npos) << idle.err;
    EXPECT_NE(idle.err.find("(6 tavole"), std::string::npos) << idle.err;

    ASSERT_EQ(solveProgram(kSmall + "--boards 6 --shard 1/2 --output " + first).status, 0);
    ASSERT_EQ(solveProgram(kSmall + "--boards 6 --shard 2/2 --output " + second).status, 0);
    std::vector<std::string> joined = linesOf(testing::readFile(first) + testing::readFile(second));
    auto boardOf = [](const std::string& line) { return readSolutionLine(line).solution->board; };
    std::sort(joined.begin(), joined.end(),
        [&](const std::string& a, const std::string& b) { return boardOf(a) < boardOf(b); });
    EXPECT_EQ(joined, one);
    EXPECT_EQ(boardOf(linesOf(testing::readFile(second)).front()), 2);

    // Without a file the lines go to standard output, the same lines.
    EXPECT_EQ(solveProgram(kSmall + "--boards 6").out, testing::readFile(whole));
    for (const std::string& path : {whole, resumed, first, second})
        std::remove(path.c_str());
}

TEST(SolveProgram, ALineOfTheBestValuesDoesNotServeARunThatWantsThemAll)
{
    const std::string path = testing::tempPath("solve", "output");
    std::remove(path.c_str());
    ASSERT_EQ(solveProgram(kSmall + "--boards 2 --output " + path).status, 0);
    const std::vector<std::string> best = linesOf(testing::readFile(path));
    ASSERT_EQ(best.size(), 2u);
    EXPECT_NE(best[0].find("\"exact\":\"best\""), std::string::npos) << best[0];

    const Program all = solveProgram(kSmall + "--boards 2 --values all --output " + path);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    const std::vector<std::string> lines = linesOf(testing::readFile(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        lines[2] + "\n" + lines[3] + "\n", solveProgram(kSmall + "--boards 2 --values all").out);
    EXPECT_EQ(lines[2].find("exact"), std::string::npos) << lines[2];

    // Every value serves a run that wants the best: nothing to do.
    const Program again = solveProgram(kSmall + "--boards 2 --output " + path);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.err.find("niente da fare"), std::string::npos) << again.err;
    EXPECT_EQ(linesOf(testing::readFile(path)).size(), 4u);
    std::remove(path.c_str());
}

// The options in the help's table, each named in its usage lines; every line fits a
// terminal of 80 columns.
TEST(SolveProgram, TheUsageLinesNameEveryOptionOfTheTable)
{
    const std::string help = helpText();
    std::istringstream all(help);
    for (std::string line; std::getline(all, line);) {
        // Characters, not bytes: a continuation byte of UTF-8 starts nothing.
        const auto columns = std::count_if(line.begin(), line.end(),
            [](char k) { return (static_cast<unsigned char>(k) & 0xC0) != 0x80; });
        EXPECT_LE(columns, 79) << line;
    }
    const std::string usage = help.substr(0, help.find("\nRisolve"));
    std::istringstream lines(help.substr(usage.size()));
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0)
            continue;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        ++options;
        EXPECT_NE(usage.find(name), std::string::npos) << name << "\n" << usage;
    }
    EXPECT_GT(options, 10);
}

TEST(SolveProgram, BrokenAndForeignLinesAreNamedAndLeftAlone)
{
    const std::string path = testing::tempPath("solve", "output");
    std::remove(path.c_str());
    ASSERT_EQ(solveProgram(kSmall + "--boards 3 --output " + path).status, 0);
    const std::vector<std::string> good = linesOf(testing::readFile(path));

    std::string otherRun = good[2];
    otherRun.replace(otherRun.find("\"seed\":11"), 9, "\"seed\":12");
    // Board 3's line with the cells of board 1: right in form, wrong for its deal.
    std::string wrongCells = good[2];
    const std::string cells1 = good[0].substr(
        good[0].find("\"cells\""), good[0].find("\"solved\"") - good[0].find("\"cells\""));
    const std::size_t from = wrongCells.find("\"cells\"");
    wrongCells.replace(from, wrongCells.find("\"solved\"") - from, cells1);
    const std::string earlier = good[0] + "\n" + "not json\n"
        + "{\"format\":1,\"level\":3,\"opener\":\"player\"}\n" + otherRun + "\n" + wrongCells + "\n"
        + good[1].substr(0, 50);
    std::ofstream(path, std::ios::binary) << earlier;

    const Program program = solveProgram(kSmall + "--boards 3 --output " + path);
    EXPECT_EQ(program.status, 1);
    for (const char* named : {"riga 2: non e' una riga JSON", "riga 3: non e' una tavola",
             "riga 4: tavola di un'altra corsa (seme 12", "riga 5: le caselle non sono",
             "riga 6: non e' una riga JSON"})
        EXPECT_NE(program.err.find(named), std::string::npos) << named << "\n" << program.err;
    EXPECT_EQ(program.err.find("riga 1:"), std::string::npos) << program.err;
    // Every byte as it was, the cut line ended, then boards 2 and 3 solved again.
    EXPECT_EQ(testing::readFile(path), earlier + "\n" + good[1] + "\n" + good[2] + "\n");
    std::remove(path.c_str());
}

TEST(SolveProgram, CommandLineAndOutputErrors)
{
    const struct {
        std::string arguments;
        std::string to; // standard output
        int status;
        std::string seen; // on standard output, or standard error when the status is not 0
    } cases[] = {
        {"--help", "", 0, "--shard K/N"},
        {"--version", "", 0, "travolinde-solve "},
        {"--bogus", "", 2, "'--bogus'"},
        {"--shard 3/2", "", 2, "3/2"},
        {"--shard 1", "", 2, "'1'"},
        {"--boards 0", "", 2, "'0'"},
        {"--budget -1", "", 2, "'-1'"},
        {"--budget", "", 2, "--budget"},
        {"--csv=1", "", 2, "--csv"},
        {"--summary /nonexistent/file", "", 2, "/nonexistent/file"},
        // The output cannot be written: one line, status 74.
        {kSmall + "--output /dev/full", "", 74, "/dev/full"},
        {kSmall + "--output /nonexistent/dir/file", "", 74, "/nonexistent/dir/file"},
        {kSmall, "/dev/full", 74, "uscita standard"},
        {"--help", "/dev/full", 74, "uscita standard"},
    };
    for (const auto& c : cases) {
        const Program program = solveProgram(c.arguments, c.to);
        EXPECT_EQ(program.status, c.status) << c.arguments;
        const std::string& text = c.status == 0 ? program.out : program.err;
        EXPECT_NE(text.find(c.seen), std::string::npos) << c.arguments << "\n" << text;
        if (c.status == 74) {
            EXPECT_EQ(std::count(program.err.begin(), program.err.end(), '\n'), 1) << program.err;
        }
    }
}

// Without --table-mib the table is as large as the positions in play can fill (2^K sets of free
// letters times K x K last letters, 16 bytes each, to the next power of two): a board cut to
// 14 letters does not pay for zeroing 2 GiB. A size given is kept, before or after --letters.
TEST(SolveProgram, TheTableFitsTheLettersInPlayUnlessASizeIsGiven)
{
    const struct {
        std::vector<std::string> arguments;
        std::size_t mib;
    } cases[] = {
        {{}, 2048},
        {{"--letters", "26"}, 2048},
        {{"--letters", "18"}, 2048}, // 2^18 * 324 * 16 bytes: 1.3 GiB
        {{"--letters", "17"}, 1024}, // 0.6 GiB
        {{"--letters", "14"}, 64}, // 2^14 * 196 * 16 bytes: 49 MiB
        {{"--letters=12"}, 16},
        {{"--letters", "2"}, 1},
        {{"--letters", "14", "--table-mib", "512"}, 512},
        {{"--table-mib", "512", "--letters", "14"}, 512},
        {{"--table-mib", "3"}, 3},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parseArguments(c.arguments);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.run.tableMiB, c.mib)
            << (c.arguments.empty() ? std::string("(none)") : c.arguments.front()) << " "
            << c.arguments.size();
    }
}

TEST(SolveProgram, TheProgressLineFitsInSeventyNineColumns)
{
    const struct {
        int done, total;
        double spent, current;
    } cases[] = {
        {0, 1, 0.0, 0.0},
        {3, 20, 2400.0, 812.0},
        {999, 1000, 1e6, 5000.0},
        {1, 100000000, 1e4, 1e6},
        {99999999, 100000000, 1e12, 1e9},
    };
    for (const auto& c : cases) {
        const std::string line = progressLine(c.done, c.total, c.spent, c.current);
        EXPECT_EQ(line.size(), static_cast<std::size_t>(kProgressColumns)) << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char k) {
            return k >= ' ' && k < 127;
        })) << line;
    }
    EXPECT_EQ(
        progressLine(3, 20, 2400.0, 812.0)
            .rfind(" [#.........] 3/20 tavole  800.0 s l'una  resta 3:33:08  questa 0:13:32", 0),
        0u)
        << progressLine(3, 20, 2400.0, 812.0);
}

// What a terminal of `columns` shows after `output`: its rows, the cursor's row at the end.
struct Screen {
    std::vector<std::string> rows {std::string()};
    std::size_t row = 0;
};

Screen replay(const std::string& output, std::size_t columns)
{
    Screen screen;
    std::size_t col = 0;
    for (const char k : output) {
        if (k == '\r') {
            col = 0;
        } else if (k == '\n') {
            col = 0;
            screen.rows.resize(++screen.row + 1);
        } else {
            if (col == columns) { // the last column was written: this one wraps
                col = 0;
                screen.rows.resize(++screen.row + 1);
            }
            std::string& line = screen.rows[screen.row];
            line.resize(std::max(line.size(), col + 1), ' ');
            line[col++] = k;
        }
    }
    return screen;
}

// On a terminal of 80 or 100 columns the progress line stays on its row and is gone at the
// end of the run.
TEST(SolveProgram, TheProgressLineLeavesNothingOnTheTerminal)
{
    for (const unsigned short columns : {80, 100}) {
        const std::string path = testing::tempPath("solve", "output");
        std::remove(path.c_str());
        const std::string output = "--output=" + path;
        testing::PtyOptions options;
        options.columns = columns;
        options.program = TRAVOLINDE_SOLVE;
        options.arguments = {"--seed=11", "--letters=10", "--table-mib=4", "--threads=1",
            "--boards=4", output.c_str()};
        testing::PtyRun run(options);
        int status = -1;
        ASSERT_TRUE(run.waitForExit(std::chrono::seconds(60), status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(linesOf(testing::readFile(path)).size(), 4u);
        EXPECT_NE(run.output.find("tavole"), std::string::npos) << run.output;
        const Screen screen = replay(run.output, columns);
        EXPECT_EQ(screen.row, 0u) << columns << " columns:\n" << run.output;
        for (const std::string& row : screen.rows)
            EXPECT_EQ(row.find_first_not_of(' '), std::string::npos)
                << columns << " columns: '" << row << "'";
        std::remove(path.c_str());
    }
}

// A whole board's line with values set by hand.
std::string handLine(int board, const Cells& cells, const std::array<int, kLetters>& values)
{
    BoardSolution solution;
    solution.seed = 1;
    solution.board = board;
    solution.cells = cells;
    for (int i = 0; i < kLetters; ++i)
        solution.letters[i] = {values[i], values[i]};
    return solutionLine(solution);
}

TEST(Summary, CountsTheOpenersResultsMarginsAndEachRulesLoss)
{
    // Letters in a column three rows apart, except Q beside R: Q has the nearest neighbour.
    Cells cells {};
    for (int i = 0; i < kLetters; ++i)
        cells[i] = {i % 8 * 3, i / 8 * 9};
    cells[16] = {23, 30};
    cells[17] = {23, 31};
    // Letter i is worth `top` - i: A is the best start, Q gives away 16 metres.
    auto values = [](int top) {
        std::array<int, kLetters> v {};
        for (int i = 0; i < kLetters; ++i)
            v[i] = top - i;
        return v;
    };
    BoardSolution unsolved;
    unsolved.seed = 1;
    unsolved.board = 2;
    unsolved.cells = cells;
    unsolved.letters[0] = {0, 4};
    unsolved.budgetSeconds = 1.0;
    BoardSolution unsolvedOne = unsolved;
    unsolvedOne.board = 1;
    std::string lines = handLine(1, cells, values(5)) + solutionLine(unsolved)
        + handLine(2, cells, values(-3)) + handLine(3, cells, values(0))
        + handLine(4, cells, values(5)) + handLine(5, cells, values(12))
        + "broken\n"
        // Board 1 again, unsolved, as a file joined from two runs may hold it: counted once,
        // as solved.
        + solutionLine(unsolvedOne);
    std::istringstream in(lines);
    SummaryOptions options;
    options.maestro = false;
    const Summary summary = summarise(in, options);

    EXPECT_EQ(summary.boards, 5);
    EXPECT_EQ(summary.unsolved, 0);
    EXPECT_EQ(summary.wins, 3);
    EXPECT_EQ(summary.draws, 1);
    EXPECT_EQ(summary.losses, 1);
    EXPECT_DOUBLE_EQ(summary.mean, 19.0 / 5);
    EXPECT_DOUBLE_EQ(summary.median, 5.0);
    // Margins -3, 0, 5, 5, 12: squares about the mean 3.8 add up to 130.8.
    EXPECT_NEAR(summary.spread, std::sqrt(130.8 / 4), 1e-9);
    EXPECT_EQ(summary.lowest, -3);
    EXPECT_EQ(summary.highest, 12);
    EXPECT_EQ(summary.margins, (std::map<int, int> {{-3, 1}, {0, 1}, {5, 2}, {12, 1}}));
    ASSERT_EQ(summary.complaints.size(), 1u);
    EXPECT_EQ(summary.complaints[0].rfind("riga 7:", 0), 0u);

    ASSERT_FALSE(summary.rules.empty());
    const RuleLoss& nearest = summary.rules[0];
    EXPECT_EQ(nearest.name, "nearest");
    EXPECT_EQ(nearest.boards, 5);
    EXPECT_EQ(nearest.metres, 5 * 16);
    EXPECT_EQ(nearest.best, 0);
    EXPECT_EQ(nearest.worst, 16);

    const std::string text = summaryText(summary);
    // The tallest bar is the two boards at 5 metres; every metre between has its row.
    EXPECT_NE(text.find("\n         5      2 " + std::string(50, '#') + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n        12      1 " + std::string(25, '#') + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n         4      0 \n"), std::string::npos) << text;
    const std::string csv = summaryCsv(summary);
    EXPECT_NE(csv.find("5,0,3,1,1,3.8000,5.0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("nearest,5,16.0000,0,16\n"), std::string::npos) << csv;
}

// An even number of boards: the median halfway between the middle two. The nearest-neighbour
// rule's letter Q is the best start on one board and gives away 16 metres on the others.
TEST(Summary, AnEvenNumberOfBoardsTakesTheMedianBetweenTheMiddleTwo)
{
    Cells cells {};
    for (int i = 0; i < kLetters; ++i)
        cells[i] = {i % 8 * 3, i / 8 * 9};
    cells[16] = {23, 30};
    cells[17] = {23, 31};
    auto values = [](int top, int bestLetter) {
        std::array<int, kLetters> v {};
        for (int i = 0; i < kLetters; ++i)
            v[i] = top - i;
        std::swap(v[0], v[bestLetter]);
        return v;
    };
    // Margins 12, -3, 5 and 0, the last with Q best.
    std::istringstream in(handLine(1, cells, values(12, 0)) + handLine(2, cells, values(-3, 0))
        + handLine(3, cells, values(5, 0)) + handLine(4, cells, values(0, 16)));
    const Summary summary = summarise(in, SummaryOptions {false});

    EXPECT_EQ(summary.boards, 4);
    EXPECT_DOUBLE_EQ(summary.median, 2.5);
    EXPECT_DOUBLE_EQ(summary.mean, 3.5);
    // Deviations 8.5, -6.5, 1.5, -3.5: squares 72.25 + 42.25 + 2.25 + 12.25 = 129.
    EXPECT_NEAR(summary.spread, std::sqrt(129.0 / 3), 1e-9);
    EXPECT_EQ(summary.lowest, -3);
    EXPECT_EQ(summary.highest, 12);
    ASSERT_FALSE(summary.rules.empty());
    const RuleLoss& nearest = summary.rules[0];
    EXPECT_EQ(nearest.boards, 4);
    EXPECT_EQ(nearest.metres, 3 * 16);
    EXPECT_EQ(nearest.best, 1);
    EXPECT_EQ(nearest.worst, 16);
    EXPECT_DOUBLE_EQ(nearest.mean(), 12.0);
}

TEST(Summary, AnUnsolvedBoardIsCountedApart)
{
    BoardSolution unsolved = sampleSolution();
    unsolved.letters[2] = {-9, 9};
    unsolved.budgetSeconds = 1.0;
    std::istringstream in(solutionLine(unsolved));
    const Summary summary = summarise(in, SummaryOptions {false});
    EXPECT_EQ(summary.boards, 0);
    EXPECT_EQ(summary.unsolved, 1);
    EXPECT_EQ(summary.rules[0].boards, 0);
}

// A board of seed 1 whose four rules name four different letters, and those letters.
struct RuleBoard {
    Cells cells;
    std::vector<int> letters; // in the order of ruleNames()
};

RuleBoard ruleBoard()
{
    for (int board = 1;; ++board) {
        RuleBoard found {letterCells(dealBoard(1, board)), {}};
        const Match match = matchOnCells(found.cells);
        for (const std::string& rule : ruleNames())
            found.letters.push_back(ruleLetter(rule, match));
        std::vector<int> sorted = found.letters;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            return found;
    }
}

// A line of the best values: margin 10 on the first letter no rule names, each rule's letter
// exact at 10 less its loss, MAESTRO's letter (the next such letter) too, every other letter
// at most 10.
std::string bestLine(int board, const RuleBoard& rules, const std::vector<int>& losses,
    int maestroLoss, int letterCount = kLetters)
{
    BoardSolution solution;
    solution.seed = 1;
    solution.board = board;
    solution.cells = rules.cells;
    solution.letterCount = letterCount;
    solution.values = Values::best;
    for (int i = 0; i < kLetters; ++i)
        solution.letters[i] = {-kWidestMargin, 10};
    std::vector<int> free;
    for (int i = 0; i < kLetters; ++i)
        if (std::find(rules.letters.begin(), rules.letters.end(), i) == rules.letters.end())
            free.push_back(i);
    solution.letters[free[0]] = {10, 10};
    solution.maestro = free[1];
    solution.letters[free[1]] = {10 - maestroLoss, 10 - maestroLoss};
    for (std::size_t r = 0; r < losses.size(); ++r)
        if (losses[r] >= 0)
            solution.letters[rules.letters[r]] = {10 - losses[r], 10 - losses[r]};
    return solutionLine(solution);
}

TEST(Summary, ReadsTheBestValuesAndPrefersEveryValueOfTheSameBoard)
{
    const RuleBoard rules = ruleBoard();
    // Board 1: the best values only, then every value, the nearest rule's letter 3 metres
    // short; board 2: the frame rule's letter is not exact (a line changed by hand).
    std::array<int, kLetters> every {};
    every.fill(10);
    every[rules.letters[0]] = 7;
    const std::string lines = bestLine(1, rules, {9, 1, 2, 0}, 4) + handLine(1, rules.cells, every)
        + bestLine(2, rules, {5, 0, 0, -1}, 6);
    std::istringstream in(lines);
    const Summary summary = summarise(in, SummaryOptions {false});
    EXPECT_TRUE(summary.complaints.empty());
    EXPECT_EQ(summary.boards, 2);
    ASSERT_EQ(summary.rules.size(), 4u);
    EXPECT_EQ(summary.rules[0].metres, 3 + 5);
    EXPECT_EQ(summary.rules[3].boards, 1);
    EXPECT_EQ(summary.rules[3].metres, 0);
}

TEST(Summary, ChoosesARuleOnTheFirstTwoThirdsAndJudgesItOnTheLastThird)
{
    const RuleBoard rules = ruleBoard();
    std::string lines;
    // On boards 1 to 4 the centre rule gives away least; on 5 and 6 it gives away most, and
    // MAESTRO, the letter each line names, more still.
    for (int board = 1; board <= 4; ++board)
        lines += bestLine(board, rules, {5, 1, 3, 4}, 2);
    for (int board = 5; board <= 6; ++board)
        lines += bestLine(board, rules, {0, 6, 0, 0}, 7);
    std::istringstream in(lines);
    const Summary summary = summarise(in);
    ASSERT_TRUE(summary.heldOut);
    const HeldOut& held = *summary.heldOut;
    EXPECT_EQ(held.chosenOn, 4);
    EXPECT_EQ(held.judgedOn, 2);
    EXPECT_EQ(held.rule, "centre");
    EXPECT_DOUBLE_EQ(held.ruleChosen, 1.0);
    EXPECT_DOUBLE_EQ(held.ruleJudged, 6.0);
    EXPECT_TRUE(held.maestro);
    EXPECT_DOUBLE_EQ(held.maestroChosen, 2.0);
    EXPECT_DOUBLE_EQ(held.maestroJudged, 7.0);
    const std::string text = summaryText(summary);
    EXPECT_NE(text.find(" centre          1.00      6.00\n maestro         2.00      7.00\n"
                        " Sulle tavole tenute da parte centre perde meno di MAESTRO.\n"),
        std::string::npos)
        << text;

    // Two boards are too few to hold one out.
    std::istringstream two(
        bestLine(1, rules, {5, 1, 3, 4}, 2) + bestLine(2, rules, {5, 1, 3, 4}, 2));
    EXPECT_FALSE(summarise(two).heldOut);
}

TEST(Summary, BoardsCutDownSayWhyTheyHaveNoStartLetterTable)
{
    BoardSolution cut = sampleSolution();
    cut.letterCount = 10;
    std::istringstream in(solutionLine(cut));
    const std::string text = summaryText(summarise(in));
    EXPECT_EQ(text.find("REGOLA"), std::string::npos) << text;
    EXPECT_NE(text.find("tagliate a 10 lettere"), std::string::npos) << text;
}

// The block between the summary's markers in a README, without its fences.
std::string summaryBlock(const std::string& readme)
{
    const std::string start = "<!-- summary: start -->\n```\n";
    const std::size_t from = readme.find(start);
    const std::size_t to = readme.find("```\n<!-- summary: end -->");
    if (from == std::string::npos || to == std::string::npos || to < from + start.size())
        return "(no summary markers)";
    return readme.substr(from + start.size(), to - from - start.size());
}

// The boards kept in the repository: each line a sound board of seed 1 on its deal, and the
// README's summary the one the program prints.
TEST(SolvedBoards, EveryLineReadsAndTheReadmeShowsTheirSummary)
{
    const std::string dir = TRAVOLINDE_SOLVED_DIR;
    std::ifstream file(dir + "/seed-1.jsonl", std::ios::binary);
    ASSERT_TRUE(file);
    RunOptions run;
    const ExistingOutput existing = scanOutput(file, run);
    EXPECT_TRUE(existing.complaints.empty()) << existing.complaints.front();
    EXPECT_FALSE(existing.endsMidLine);
    const Program summary = solveProgram("--summary " + dir + "/seed-1.jsonl");
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_EQ(summaryBlock(testing::readFile(dir + "/README.md")), summary.out);
}

// The script that writes the summary into the README, on a small file of its own.
TEST(SolvedBoards, TheRefreshScriptWritesTheSummaryAsPrinted)
{
    const std::string dir = testing::tempPath("solve", "dir");
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
    ASSERT_EQ(solveProgram(kSmall + "--boards 3 --output " + dir + "/seed-1.jsonl").status, 0);
    const std::string before = "# Boards\n\n<!-- summary: start -->\n```\nold\n```\n"
                               "<!-- summary: end -->\n\nAfter.\n";
    std::ofstream(dir + "/README.md", std::ios::binary) << before;
    const std::string script = std::string(TRAVOLINDE_SOLVED_DIR) + "/refresh-summary.sh";
    ASSERT_EQ(
        std::system(("sh '" + script + "' '" + TRAVOLINDE_SOLVE + "' '" + dir + "'").c_str()), 0);
    const std::string after = testing::readFile(dir + "/README.md");
    const std::string printed = solveProgram("--summary " + dir + "/seed-1.jsonl").out;
    EXPECT_NE(printed.find("3 tavole risolte"), std::string::npos) << printed;
    EXPECT_EQ(after,
        "# Boards\n\n<!-- summary: start -->\n```\n" + printed
            + "```\n<!-- summary: end -->\n\nAfter.\n");
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

} // namespace
} // namespace travolinde::solve
