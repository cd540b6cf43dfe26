// SPDX-License-Identifier: GPL-3.0-or-later
// Level 6: the rectangle search scored by greedy tours.

#include "ai/nearest_letter.h"
#include "ai/tour_rule.h"
#include "engine/play_match.h"
#include "rectangle_search_reference.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

constexpr std::array<int, kLetters> kAllOnes
    = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

} // namespace

TEST(TourRule, TakesTheFirstStepOfTheBestTour)
{
    struct Case {
        const char* why;
        Cell home;
        std::initializer_list<Cell> letters;
        int r0, c0, h, w;
        double score;
        Cell firstStep;
    };
    const Case cases[] = {
        // Steps of 3 and 2: sqrt(5 / 2), about 1.581, below sqrt(3) for (0, 3) alone.
        {"a tour along the top row", {0, 0}, {{0, 3}, {0, 5}}, 0, 0, 1, 6, std::sqrt(5.0 / 2.0),
            {0, 3}},
        // (2, 3) at about 3.61 and (2, 4) at about 3.16 both count 3: the step goes to the
        // first in scan order, then 1 to the other; the exact nearest is not the one taken.
        {"whole metres decide a step", {5, 5}, {{2, 3}, {2, 4}}, 0, 0, 3, 5, std::sqrt(4.0 / 2.0),
            {2, 3}},
        // One letter 5 away: every rectangle holding it scores sqrt(5); the first visited
        // keeps its place.
        {"one letter left", {10, 10}, {{13, 14}}, 0, 0, 14, 15, std::sqrt(5.0), {13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TourMatch match = matchFrom(c.home, c.letters, 6);
        const RectangleBest best = tourRuleSearch(match);
        EXPECT_EQ(best.r0, c.r0);
        EXPECT_EQ(best.c0, c.c0);
        EXPECT_EQ(best.h, c.h);
        EXPECT_EQ(best.w, c.w);
        EXPECT_DOUBLE_EQ(best.score, c.score);
        EXPECT_EQ(best.firstStep, c.firstStep);
        EXPECT_EQ(tourRule(match), match.board[c.firstStep.row][c.firstStep.col]);
    }
}

// After the search the tour table holds, in each entry, what the last tour long enough to
// reach it wrote there: the last rectangle holding anything is (0, 5) alone, the last holding
// two is (0, 3) and (0, 5). Entries no tour reached keep their old cells.
TEST(TourRule, LeavesTheTourTablesAsTheLastToursLeftThem)
{
    TourMatch match = matchFrom({0, 0}, {{0, 3}, {0, 5}}, 6);
    tourRule(match);
    EXPECT_EQ(match.tourCells[0], (Cell {0, 0}));
    EXPECT_EQ(match.tourCells[1], (Cell {0, 5}));
    EXPECT_EQ(match.tourCells[2], (Cell {0, 5}));
    for (int j = 3; j < kLetters; ++j)
        EXPECT_EQ(match.tourCells[j], (Cell {100, 100})) << j;
    EXPECT_EQ(match.tourFree, kAllOnes);
}

namespace {

// Level 6 opening with M and keeping its tour tables between moves, as its player does; every
// move is checked against the plain reading on the same tables.
struct CheckedTourSide final : Player {
    TourTables tables;
    Answer choose(const Match& match, Side, bool opening, MatchObserver&) override
    {
        if (opening)
            return Answer::take(letterIndex('M'));
        TourMatch fast = match;
        static_cast<TourTables&>(fast) = tables;
        TourMatch plain = fast;
        const char letter = tourRule(fast);
        EXPECT_EQ(letter, plainTourRule(plain)) << "turn " << match.turn;
        EXPECT_EQ(fast.tourCells, plain.tourCells) << "turn " << match.turn;
        EXPECT_EQ(fast.tourFree, kAllOnes) << "turn " << match.turn;
        tables = fast;
        return Answer::take(letterIndex(letter));
    }
};

// Q to start, then always the free letter nearest its own cell.
struct NearestSide final : Player {
    Answer choose(const Match& match, Side side, bool opening, MatchObserver&) override
    {
        if (opening)
            return Answer::take(letterIndex('Q'));
        const SidePlay& own = match.side(side);
        return Answer::take(
            letterIndex(letterAt(match, *nearestAvailableLetter(match, {own.row, own.col}))));
    }
};

} // namespace

// A whole match at level 6 that the computer opens, the player taking the letter nearest its
// own cell: every computer move is the plain reading's, leaves the same tour table, and every
// letter unvisited.
TEST(TourRule, EveryMoveOfAMatchLeavesTheTablesAsThePlainReading)
{
    Match match = randomMatch(42, 6, Side::Computer);
    NearestSide player;
    CheckedTourSide computer;
    EXPECT_EQ(playMatch(match, player, computer), MatchEnd::Finished);
    EXPECT_EQ(match.turn, 13);
}

// The whole search against the plain reading: rectangle, score to the last bit, first step and
// the tables left in the match.
TEST(TourRule, MatchesThePlainReadingOnRandomPositions)
{
    const int count = checkCount(48, 10000);
    int preferred = 0;
    for (int k = 0; k < count; ++k) {
        const int turn = 1 + k % 12;
        const bool computerOpened = (k / 12) % 2 == 0;
        TourMatch plainMatch = positionAtTurn(5000 + k, turn, computerOpened, 6);
        TourMatch fastMatch = plainMatch;
        const PlainBest plain = plainTourSearch(plainMatch);
        const RectangleBest fast = tourRuleSearch(fastMatch);
        ASSERT_TRUE(fast.found) << "position " << k;
        ASSERT_EQ(fast.score, plain.score) << "position " << k;
        ASSERT_EQ(fast.r0, plain.r0) << "position " << k;
        ASSERT_EQ(fast.c0, plain.c0) << "position " << k;
        ASSERT_EQ(fast.h, plain.h) << "position " << k;
        ASSERT_EQ(fast.w, plain.w) << "position " << k;
        ASSERT_EQ(fast.firstStep, plain.firstStep) << "position " << k;
        ASSERT_EQ(fastMatch.tourCells, plainMatch.tourCells) << "position " << k;
        ASSERT_EQ(fastMatch.tourFree, kAllOnes) << "position " << k;
        preferred += plain.preferences > 0 ? 1 : 0;
    }
    std::printf("%d positions, preference in %d\n", count, preferred);
    EXPECT_GT(preferred, 0);
}
