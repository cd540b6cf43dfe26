// SPDX-License-Identifier: GPL-3.0-or-later
// Puzzles against the plain search: every answer, every letter's loss and the perfect line of
// a set of puzzles worked out again by trying every pick; the puzzle of the day from its date
// alone; a person's own puzzles where the analysis says the letters cost most.

#include "analysis/match_analysis.h"
#include "engine/match_record.h"
#include "engine/replay.h"
#include "engine/rules.h"
#include "platform/seeds.h"
#include "puzzles/day.h"
#include "puzzles/level_matches.h"
#include "puzzles/own_matches.h"
#include "puzzles/puzzle.h"
#include "solver_reference.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace travolinde::puzzles {
namespace {

using testing::MemoReference;
using testing::referenceLeg;

solver::SolverOptions smallTable()
{
    solver::SolverOptions options;
    options.tableBytes = std::size_t {64} << 20;
    return options;
}

// A letter's loss by the plain search: the position's value less what the letter leaves.
int plainLoss(MemoReference& reference, const Position& p, int letter)
{
    return reference.value(p) + referenceLeg(p, p.moverLast, letter)
        + reference.value(p.after(letter));
}

// The puzzle's position rebuilt from its deal and letters alone, by the engine's replay.
Position replayedPosition(const Puzzle& puzzle)
{
    return replayLetters(puzzle.cells, 1, puzzle.opener, puzzle.letters).position;
}

// Every claim of a puzzle, checked against the plain search.
void expectPlainTruth(const Puzzle& puzzle, MemoReference& reference, const PuzzleRules& rules)
{
    const Position p = replayedPosition(puzzle);
    ASSERT_EQ(p, puzzle.position);
    ASSERT_GE(p.freeCount(), rules.fewestFree);
    ASSERT_LE(p.freeCount(), rules.mostFree);
    EXPECT_EQ(puzzle.value, reference.value(p));
    std::string answers;
    for (int letter = 0; letter < kLetters; ++letter) {
        if (!p.isFree(letter)) {
            EXPECT_EQ(puzzle.loss[static_cast<std::size_t>(letter)], -1);
            continue;
        }
        const int loss = plainLoss(reference, p, letter);
        EXPECT_EQ(puzzle.loss[static_cast<std::size_t>(letter)], loss)
            << "letter " << static_cast<char>('A' + letter);
        if (loss == 0)
            answers += static_cast<char>('A' + letter);
    }
    EXPECT_EQ(puzzle.answers, answers);
    EXPECT_GE(answers.size(), 1u);
    EXPECT_LE(answers.size(), static_cast<std::size_t>(rules.mostAnswers));
    // The nearest letter, measured afresh: smallest straight-line distance, the first in scan
    // order among equals.
    const Cell from = p.cells[static_cast<std::size_t>(p.moverLast)];
    int nearest = -1;
    long best = 1L << 30;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            for (int letter = 0; letter < kLetters; ++letter)
                if (p.isFree(letter)
                    && p.cells[static_cast<std::size_t>(letter)] == Cell {row, col}) {
                    const long d
                        = (row - from.row) * (row - from.row) + (col - from.col) * (col - from.col);
                    if (d < best) {
                        best = d;
                        nearest = letter;
                    }
                }
    EXPECT_EQ(puzzle.nearest, 'A' + nearest);
    EXPECT_GE(plainLoss(reference, p, nearest), rules.nearestLoss);
    // The line: every letter keeps the value, to the end of the match.
    ASSERT_EQ(puzzle.line.size(), static_cast<std::size_t>(p.freeCount()));
    Position at = p;
    for (const char letter : puzzle.line) {
        ASSERT_TRUE(at.isFree(letter - 'A'));
        EXPECT_EQ(plainLoss(reference, at, letter - 'A'), 0) << "line " << puzzle.line;
        at = at.after(letter - 'A');
    }
    EXPECT_GE(puzzle.grade, 1);
    EXPECT_LE(puzzle.grade, 5);
}

TEST(Puzzles, EveryAnswerAndLossIsThePlainSearchs)
{
    // Positions of at most 14 free letters, where the plain search answers in a moment.
    PuzzleRules rules;
    rules.mostFree = 14;
    const int count = testing::checkCount(16, 200);
    solver::Solver solver(smallTable());
    const std::vector<Puzzle> set = batchPuzzles(1, 0, count, solver, rules);
    ASSERT_EQ(set.size(), static_cast<std::size_t>(count));
    MemoReference reference;
    for (const Puzzle& puzzle : set) {
        SCOPED_TRACE(puzzleJson(puzzle));
        expectPlainTruth(puzzle, reference, rules);
    }
}

TEST(Puzzles, ABatchIsTheSameWhateverTheTable)
{
    // A fresh solver with another table finds the same puzzles, line included.
    PuzzleRules rules;
    rules.mostFree = 14;
    solver::Solver big(smallTable());
    solver::SolverOptions small;
    small.tableBytes = std::size_t {1} << 20;
    solver::Solver tiny(small);
    const auto a = batchPuzzles(3, 0, 5, big, rules);
    const auto b = batchPuzzles(3, 0, 5, tiny, rules);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ(puzzleJson(a[k]), puzzleJson(b[k]));
}

TEST(Puzzles, DatesAreReadStrictly)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2027-03-05", true},
        {"2028-02-29", true}, // a leap year
        {"2027-02-29", false}, // not one
        {"2100-02-29", false}, // a century that is not
        {"2000-02-29", true}, // one that is
        {"2027-13-01", false},
        {"2027-04-31", false},
        {"2027-3-05", false},
        {"2027-03-05 ", false},
        {"+027-03-05", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDate(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(dateText(*parseDate("2027-03-05")), "2027-03-05");
    EXPECT_EQ(dayCode(*parseDate("2027-03-05")), 20270305u);
}

// The local date at `when` in time zone `zone`.
Date dateIn(const char* zone, std::time_t when)
{
    setenv("TZ", zone, 1);
    tzset();
    const Date date = localDate(when);
    unsetenv("TZ");
    tzset();
    return date;
}

TEST(PuzzleOfTheDay, OneForEveryoneOnADateAnotherTheNext)
{
    // 5 March 2027 at 08:00 in Tokyo is the 4th in UTC; at 20:00 in New York it is the 6th.
    const std::time_t tokyo = 1804201200; // 2027-03-04T23:00:00Z
    const std::time_t newYork = 1804294800; // 2027-03-06T01:00:00Z
    const Date inTokyo = dateIn("Asia/Tokyo", tokyo);
    const Date inNewYork = dateIn("America/New_York", newYork);
    EXPECT_EQ(dateText(inTokyo), "2027-03-05");
    EXPECT_EQ(dateText(inNewYork), "2027-03-05");

    solver::Solver one(smallTable());
    solver::SolverOptions other = smallTable();
    other.tableBytes = std::size_t {8} << 20;
    solver::Solver two(other);
    const auto a = puzzleOfTheDay(inTokyo, one);
    const auto b = puzzleOfTheDay(inNewYork, two);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(puzzleJson(*a), puzzleJson(*b));
    EXPECT_EQ(a->source.date, "2027-03-05");

    // The day's board is the board of the day: the arena's first match of the day's code.
    SeededRandom deal(matchSeed(20270305, 0, 0));
    EXPECT_EQ(a->cells, dealMatch(deal, 1, Side::Player).position.cells);

    const auto next = puzzleOfTheDay(*parseDate("2027-03-06"), one);
    ASSERT_TRUE(next);
    EXPECT_NE(next->cells, a->cells);

    MemoReference reference;
    expectPlainTruth(*a, reference, dayRules());
    expectPlainTruth(*next, reference, dayRules());
}

TEST(OwnMatches, TheCostliestLettersByTheAnalysisFigures)
{
    // A match of two levels kept as a person's record: the player's side is level 1's, whose
    // costly letters (11, 8 and 5 metres among others within 20 free letters) come in
    // another order than their picks.
    const std::vector<Match> positions = levelMatchPositions(7, 1, 1, {1, 5, Side::Player});
    Match end = positions.back();
    // The last letter: the only free one.
    playLetter(end, std::countr_zero(end.position.freeMask));
    const MatchRecord record = recordOf(end, false);
    solver::Solver solver(smallTable());
    // The start letters and the positions of more than 20 free letters matter not here.
    WeighingLimits limits;
    limits.budget = std::chrono::seconds(3);
    limits.startBudget = std::chrono::milliseconds(1);
    const MatchAnalysis analysis = analyseMatch(record, solver, limits);
    ASSERT_LE(analysis.firstProven, kLetters - 20);

    const int count = 3;
    const std::vector<int> picks = costliestPicks(record, analysis, Side::Player, count);
    ASSERT_EQ(picks.size(), static_cast<std::size_t>(count));
    int smallest = 1 << 20;
    for (std::size_t k = 0; k < picks.size(); ++k) {
        const MoveVerdict& move = analysis.moves[static_cast<std::size_t>(picks[k])];
        EXPECT_EQ(move.side, Side::Player);
        EXPECT_GT(move.loss, 0);
        if (k > 0) {
            EXPECT_LE(move.loss, analysis.moves[static_cast<std::size_t>(picks[k - 1])].loss);
        }
        smallest = std::min(smallest, move.loss);
    }
    // No letter of the player's left out cost more than the least chosen.
    for (const MoveVerdict& move : analysis.moves)
        if (move.side == Side::Player && move.proven && kLetters - move.pick <= 20
            && std::find(picks.begin(), picks.end(), move.pick) == picks.end()) {
            EXPECT_LE(move.loss, smallest) << "pick " << move.pick;
        }

    // Each puzzle is the position before that letter, and its own weighing of the letter
    // played gives the analysis's figure.
    const std::vector<Puzzle> own = ownMatchPuzzles(record, analysis, Side::Player, count, solver);
    ASSERT_EQ(own.size(), picks.size());
    for (std::size_t k = 0; k < own.size(); ++k) {
        const MoveVerdict& move = analysis.moves[static_cast<std::size_t>(picks[k])];
        EXPECT_EQ(own[k].letters, record.letters.substr(0, static_cast<std::size_t>(picks[k])));
        EXPECT_EQ(letterLoss(own[k], move.letter - 'A'), move.loss);
        EXPECT_EQ(own[k].position.mover, Side::Player);
    }
}

} // namespace
} // namespace travolinde::puzzles
