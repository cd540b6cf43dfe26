// SPDX-License-Identifier: GPL-3.0-or-later
// Level 5 and the rectangle search it shares with level 6.

#include "ai/rectangle_rule.h"
#include "rectangle_search_reference.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

// Scores a group by its mean cell from a list, whatever the rectangle's size; groups whose mean
// is not listed score 900.
struct ScoreByMean {
    std::vector<std::pair<Cell, double>> scores;

    double score(const LetterGroup& group, int, int) const
    {
        for (const auto& [mean, value] : scores)
            if (mean == Cell {group.meanRow, group.meanCol})
                return value;
        return 900.0;
    }
    bool mayBeat(const LetterGroup&, int, int, double) const { return true; }
    void record(const LetterGroup&, RectangleBest&) const { }
};

} // namespace

TEST(RectangleRule, ChoosesTheBestGroupAndItsLetterNearestTheComputer)
{
    struct Case {
        const char* why;
        Cell home;
        std::initializer_list<Cell> letters;
        int r0, c0, h, w;
        double score;
        Cell taken;
    };
    const Case cases[] = {
        // Mean cell (21 / 2, 25 / 2) = (10, 12), d = 2: 2 * 2 / sqrt(8), about 1.414.
        {"two letters in a 2 x 2", {10, 10}, {{10, 12}, {11, 13}}, 10, 12, 2, 2,
            2.0 * 2.0 / std::sqrt(8.0), {10, 12}},
        // The pair around the computer has its mean on the computer's cell and scores 0; the
        // first rectangle to hold it decides, and of its two letters at distance 4 the first
        // in scan order is taken, though (13, 10) is nearer.
        {"mean on the computer", {10, 10}, {{10, 6}, {10, 14}, {13, 10}}, 0, 0, 11, 15, 0.0,
            {10, 6}},
        // Every rectangle holding the last letter has n = 1 and the same mean; the 1 x 1 on
        // its cell scores lowest.
        {"one letter left", {5, 5}, {{7, 9}}, 7, 9, 1, 1, std::sqrt(20.0), {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Match match = matchFrom(c.home, c.letters, 5);
        const RectangleBest best = rectangleRuleSearch(match);
        EXPECT_EQ(best.r0, c.r0);
        EXPECT_EQ(best.c0, c.c0);
        EXPECT_EQ(best.h, c.h);
        EXPECT_EQ(best.w, c.w);
        EXPECT_DOUBLE_EQ(best.score, c.score);
        EXPECT_EQ(rectangleRule(match), match.board[c.taken.row][c.taken.col]);
    }
}

TEST(RectangleSearch, OnTheWayPreference)
{
    struct Case {
        const char* why;
        std::vector<std::pair<Cell, double>> letters; // with the score of their mean cell
        Cell best; // top-left cell of the best rectangle
        double score;
        int largestSide = 1; // 1: one letter per rectangle, in scan order
    };
    // The computer stands at (20, 20).
    const Case cases[] = {
        {"on the way: best - 0.05, not its own lower score", {{{0, 0}, 10.0}, {{5, 5}, 1.0}},
            {5, 5}, 10.0 - 0.05},
        {"a later group is measured against that value",
            {{{0, 0}, 10.0}, {{5, 5}, 1.0}, {{6, 30}, 9.97}}, {5, 5}, 10.0 - 0.05},
        {"and replaces it when strictly lower", {{{0, 0}, 10.0}, {{5, 5}, 1.0}, {{6, 30}, 9.94}},
            {6, 30}, 9.94},
        {"on the way again, whatever its own score",
            {{{0, 0}, 10.0}, {{5, 5}, 1.0}, {{6, 6}, 50.0}}, {6, 6}, 10.0 - 0.05 - 0.05},
        {"the computer's row is never on the way", {{{0, 0}, 10.0}, {{20, 5}, 50.0}}, {0, 0}, 10.0},
        {"nor the computer's column", {{{0, 0}, 10.0}, {{5, 20}, 50.0}}, {0, 0}, 10.0},
        {"nor the best group's row", {{{5, 5}, 10.0}, {{5, 10}, 50.0}}, {5, 5}, 10.0},
        {"no row lies between equal rows", {{{20, 0}, 10.0}, {{21, 10}, 50.0}}, {20, 0}, 10.0},
        {"off once the best is down to 0.07", {{{0, 0}, 0.07}, {{5, 5}, 50.0}}, {0, 0}, 0.07},
        {"on just above it", {{{0, 0}, 0.0701}, {{5, 5}, 50.0}}, {5, 5}, 0.0701 - 0.05},
        // Up to 2 x 2: (4, 4) is on the way to (0, 0) in (3, 3, 2, 2); (5, 5) alone is first
        // held by (4, 5, 2, 1), on the way to (4, 4); one column wider the same letter scores
        // its own 1, below the value the preference set, and no later rectangle goes lower.
        {"the preference, then the same group's own score one column wider",
            {{{0, 0}, 10.0}, {{4, 4}, 100.0}, {{5, 5}, 1.0}}, {4, 5}, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Match match = blankMatch(5);
        match.position.freeMask = 0;
        match.position.mover = Side::Computer;
        ScoreByMean score;
        char letter = 'A';
        for (const auto& [cell, value] : c.letters) {
            putLetter(match, letter, cell.row, cell.col);
            setFree(match, letter - 'A', 1);
            score.scores.push_back({cell, value});
            ++letter;
        }
        match.computer().row = 20;
        match.computer().col = 20;
        const RectangleBest best = rectangleSearch(match, c.largestSide, 1000.0, score);
        EXPECT_EQ((Cell {best.r0, best.c0}), c.best);
        EXPECT_EQ(best.score, c.score);
    }
}

// A rectangle running past the bottom edge still holds the letters of rows 20 to 24 and keeps
// its full height: with a score falling as h grows, the cut 10-high rectangle wins over the
// uncut 5-high one holding the same letter. Any rectangle above row 20 that reaches the
// letter at (24, 5) also holds the one at (19, 5) and scores 900.
TEST(RectangleSearch, CutRectanglesKeepTheirFullSize)
{
    struct FallingWithHeight {
        double score(const LetterGroup& group, int h, int) const
        {
            return group.count == 1 && group.meanRow == 24 ? 100.0 / h : 900.0;
        }
        bool mayBeat(const LetterGroup&, int, int, double) const { return true; }
        void record(const LetterGroup&, RectangleBest&) const { }
    } score;
    Match match = matchFrom({0, 5}, {{19, 5}, {24, 5}}, 5);
    const RectangleBest best = rectangleSearch(match, 10, 1000.0, score);
    EXPECT_EQ(best.r0, 20);
    EXPECT_EQ(best.c0, 0);
    EXPECT_EQ(best.h, 10);
    EXPECT_EQ(best.w, 6);
    EXPECT_EQ(best.score, 10.0);
}

// The whole search against the plain reading: rectangle, score to the last bit and letter.
TEST(RectangleRule, MatchesThePlainReadingOnRandomPositions)
{
    const int count = checkCount(36, 10000);
    int preferred = 0;
    int zero = 0;
    for (int k = 0; k < count; ++k) {
        const int turn = 1 + k % 12;
        const bool computerOpened = (k / 12) % 2 == 0;
        const Match match = positionAtTurn(1000 + k, turn, computerOpened, 5);
        const PlainBest plain = plainDensitySearch(match);
        const RectangleBest fast = rectangleRuleSearch(match);
        ASSERT_TRUE(fast.found) << "position " << k;
        ASSERT_EQ(fast.score, plain.score) << "position " << k;
        ASSERT_EQ(fast.r0, plain.r0) << "position " << k;
        ASSERT_EQ(fast.c0, plain.c0) << "position " << k;
        ASSERT_EQ(fast.h, plain.h) << "position " << k;
        ASSERT_EQ(fast.w, plain.w) << "position " << k;
        ASSERT_EQ(rectangleRule(match), plainRectangleRule(match, plain)) << "position " << k;
        preferred += plain.preferences > 0 ? 1 : 0;
        zero += plain.score == 0.0 ? 1 : 0;
    }
    std::printf("%d positions, preference in %d, best score 0 in %d\n", count, preferred, zero);
    EXPECT_GT(preferred, 0);
    EXPECT_GT(zero, 0);
}
