// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde --problema on a pipe and on a terminal: the day's board, a wrong key and a taken
// letter asked again, a letter told its exact cost (the plain search's), the answers and the
// perfect line; the menu's program unchanged without the option.

#include "app/puzzle_screen.h"
#include "pty_run.h"
#include "puzzles/day.h"
#include "solver_reference.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace travolinde {
namespace {

using namespace std::chrono_literals;

const char* const kDate = "2027-03-05";

std::string runGame(const std::string& input, int& status, const std::string& arguments)
{
    const std::string inputPath = testing::tempPath("puzzle", "input.txt");
    std::ofstream(inputPath, std::ios::binary) << input;
    const std::string command
        = std::string("\"") + TRAVOLINDE_BINARY + "\" " + arguments + " < \"" + inputPath + "\"";
    FILE* game = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, game)) > 0;)
        out.append(buffer, got);
    status = pclose(game);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::remove(inputPath.c_str());
    return out;
}

struct DayPuzzle {
    puzzles::Puzzle puzzle;
    int wrong = -1; // the nearest letter: it gives metres away
    int wrongLoss = 0; // by the plain search
    int taken = -1; // a letter already used
};

const DayPuzzle& dayPuzzle()
{
    static const DayPuzzle day = [] {
        solver::Solver solver;
        DayPuzzle d;
        d.puzzle = *puzzles::puzzleOfTheDay(*puzzles::parseDate(kDate), solver);
        const Position& p = d.puzzle.position;
        d.wrong = d.puzzle.nearest - 'A';
        testing::MemoReference reference;
        d.wrongLoss = reference.value(p) + testing::referenceLeg(p, p.moverLast, d.wrong)
            + reference.value(p.after(d.wrong));
        d.taken = d.puzzle.letters[0] - 'A';
        return d;
    }();
    return day;
}

std::string costLine(char letter, int metres)
{
    return std::string("LA ") + letter + " COSTA " + std::to_string(metres)
        + (metres == 1 ? " METRO" : " METRI") + " RISPETTO AL GIOCO PERFETTO.";
}

TEST(PuzzleOnAPipe, AWrongLetterIsToldItsExactCost)
{
    const DayPuzzle& day = dayPuzzle();
    ASSERT_GE(day.wrongLoss, 3);
    // A key that is no letter, a taken letter (each asked again after its key wait), then
    // the nearest letter in lower case.
    const std::string input = std::string("?\n\n") + static_cast<char>('A' + day.taken) + "\n\n"
        + static_cast<char>('a' + day.wrong) + "\n\n";
    int status = -1;
    const std::string out = runGame(input, status, std::string("--problema --data ") + kDate);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("IL PROBLEMA DEL GIORNO 2027-03-05"), std::string::npos) << out;
    EXPECT_NE(out.find("ERRORE, DEVI INSERIRE UNA LETTERA LIBERA, RIPETI!"), std::string::npos);
    EXPECT_NE(out.find("ERRORE, LETTERA GIA' USATA, RIPETI!"), std::string::npos);
    EXPECT_NE(
        out.find(costLine(static_cast<char>('A' + day.wrong), day.wrongLoss)), std::string::npos)
        << out;
    std::string answers;
    for (const char a : day.puzzle.answers)
        answers += std::string(answers.empty() ? "" : ", ") + a;
    EXPECT_NE(out.find("LE LETTERE MIGLIORI (> SULLA TAVOLA): " + answers), std::string::npos);
    // Every answer marked on the board, the chosen letter too.
    for (const char a : day.puzzle.answers)
        EXPECT_NE(out.find(std::string(">") + a), std::string::npos) << a;
    EXPECT_NE(out.find(std::string("*") + static_cast<char>('A' + day.wrong)), std::string::npos);
    std::string line;
    for (const char a : day.puzzle.line)
        line += std::string(line.empty() ? "" : ", ") + a;
    EXPECT_NE(out.find("IL GIOCO PERFETTO: " + line), std::string::npos);
    // Three questions: the first, and one after each refusal.
    std::size_t asked = 0;
    for (std::size_t at = 0; (at = out.find("QUALE LETTERA SCEGLI?", at)) != std::string::npos;
         ++at)
        ++asked;
    EXPECT_EQ(asked, 3u);
}

TEST(PuzzleOnAPipe, AnAnswerAndTheWaysOut)
{
    const DayPuzzle& day = dayPuzzle();
    int status = -1;
    const std::string right = runGame(std::string(1, day.puzzle.answers[0]) + "\n\n", status,
        std::string("--problema --data=") + kDate);
    EXPECT_EQ(status, 0);
    EXPECT_NE(right.find(std::string("GIUSTO! LA ") + day.puzzle.answers[0]), std::string::npos);
    for (const char* input : {"0\n", "9\n", ""}) {
        const std::string out = runGame(input, status, std::string("--problema --data ") + kDate);
        EXPECT_EQ(status, 0) << input;
        EXPECT_EQ(out.find(" COSTA "), std::string::npos) << input;
        EXPECT_EQ(out.find("GIUSTO"), std::string::npos) << input;
    }
    // A date that is none is a wrong command line.
    runGame("", status, "--problema --data 2027-02-30 2>/dev/null");
    EXPECT_EQ(status, 2);
    // Without the option, the menu as ever.
    const std::string menu = runGame("\nd\n", status, "");
    EXPECT_EQ(menu.find("PROBLEMA"), std::string::npos);
    EXPECT_NE(menu.find("7> PROVETTO"), std::string::npos);
}

TEST(PuzzleOnATerminal, TheKeysAndTheCost)
{
    const DayPuzzle& day = dayPuzzle();
    testing::PtyRun run({.arguments = {"--problema", "--data", kDate}});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.waitForOutput("QUALE LETTERA SCEGLI?", 20s)) << run.output;
    EXPECT_NE(run.output.find(std::string(testing::kClearWindow)), std::string::npos);
    const std::size_t asked = run.output.size();
    run.type(std::string(1, static_cast<char>('a' + day.wrong)) + "\r");
    ASSERT_TRUE(
        run.waitForOutput(costLine(static_cast<char>('A' + day.wrong), day.wrongLoss), 10s, asked))
        << run.output;
    ASSERT_TRUE(run.waitForOutput(testing::kKeyPrompt, 10s, asked));
    ASSERT_TRUE(run.waitForKeyMode(5s));
    run.type("x");
    int status = -1;
    ASSERT_TRUE(run.waitForExit(10s, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The terminal's colours given back.
    EXPECT_NE(run.output.find(std::string(testing::kResetColours), asked), std::string::npos);
}

} // namespace
} // namespace travolinde
