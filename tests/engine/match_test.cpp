// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/letter_pool.h"
#include "ai/tour_rule.h"
#include "engine/match.h"
#include "engine/replay.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace travolinde;
using namespace travolinde::testing;

// The level and opener asked for are 6 and the computer, so both must reach the match, and the
// opener must also become the first mover. No side has a last letter yet: the position is still an
// opening and otherLast holds kNoLetter.
TEST(Match, ADealStartsEveryFieldAfreshWithTheLevelAndOpenerAsked)
{
    ScriptedRandom random({}, 3);
    const Match match = dealMatch(random, 6, Side::Computer);

    EXPECT_EQ(match.level, 6);
    EXPECT_EQ(match.opener, Side::Computer);
    for (int i = 0; i < kLetters; ++i) {
        EXPECT_TRUE(match.isFree(i));
        EXPECT_EQ(upperLetter(i), 'A' + i);
        EXPECT_EQ(lowerLetter(i), 'a' + i);
    }
    EXPECT_EQ(match.turn, 0);
    EXPECT_EQ(match.position.mover, Side::Computer);
    EXPECT_TRUE(match.position.opening());
    EXPECT_EQ(match.position.otherLast, kNoLetter);
    // An untaken place in a path is a blank, not a zero character, which is what lets other tests
    // read path[0] == ' ' as "no letter taken".
    for (const SidePlay& side : match.sides) {
        EXPECT_EQ(side.total, 0);
        for (char c : side.path)
            EXPECT_EQ(c, ' ');
    }
}

TEST(Match, LevelsWorkingMemoryStartsAfresh)
{
    const LetterPool pool;
    const TourTables tour;
    for (int i = 0; i < kLetters; ++i) {
        EXPECT_EQ(tour.tourFree[i], 1);
        EXPECT_EQ(pool.letterPool[i], 'A' + i);
        // Row 100, column 100 lies off the board, whose far corner is (24, 39), so an unset cell
        // can't be mistaken for a real one.
        EXPECT_EQ(tour.tourCells[i], (Cell {100, 100}));
    }
    EXPECT_EQ(pool.poolSize, 26);
    for (char c : pool.candidatePath)
        EXPECT_EQ(c, ' ');
    // The last five counts are the first five halved, in the same order: 60500 and 30250, down to
    // 10 and 5.
    EXPECT_EQ(pool.trialCounts,
        (std::array<int, 10> {60500, 5000, 360, 50, 10, 30250, 2500, 180, 25, 5}));
}

TEST(Match, BorderCellsRunRoundTheRingWithEveryCornerTwice)
{
    struct Case {
        int k;
        Cell cell;
    };
    // The cases fit four runs laid end to end: top row 0 to 39, right column 40 to 64, bottom row
    // 65 to 104, left column 105 to 129. Within a run the offset is the row or column, so 50 is
    // row 50 - 40 = 10 of the right column, and 110 is row 110 - 105 = 5 of the left.
    const Case cases[] = {
        {0, {0, 0}},
        {39, {0, 39}},
        {40, {0, 39}},
        {64, {24, 39}},
        {65, {24, 0}},
        {104, {24, 39}},
        {105, {0, 0}},
        {129, {24, 0}},
        {50, {10, 39}},
        {110, {5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(borderCells()[c.k], c.cell) << c.k;
}

TEST(Match, PlacementDrawsRowThenColumnAndDrawsBothAgainOnACollision)
{
    // A at (0, 0); B collides there and is redrawn at (24, 39); the rest follow.
    std::vector<int> script = {0, 0, 0, 0, 24, 39};
    for (int i = 2; i < kLetters; ++i) {
        script.push_back(i);
        script.push_back(i + 10);
    }
    ScriptedRandom random(script);
    const Match match = dealMatch(random, 1, Side::Player);
    // 26 letters at two draws each make 52, and B's collision adds two more. Redrawing only the
    // column would give a different count and shift every later letter.
    EXPECT_EQ(random.draws, 54);
    EXPECT_EQ(letterCell(match, 0), (Cell {0, 0}));
    EXPECT_EQ(letterCell(match, 1), (Cell {24, 39}));
    // Z's scripted row is 25, one past the last, and comes out as row 0; its column is 25 + 10 =
    // 35.
    EXPECT_EQ(letterCell(match, 25), (Cell {25 % 25, 35}));
}

TEST(Match, RandomBoardsHold26LettersOnDistinctCells)
{
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Match match = randomMatch(seed);
        std::set<std::pair<int, int>> cells;
        int blanks = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                blanks += match.board[r][c] == ' ' ? 1 : 0;
        for (int i = 0; i < kLetters; ++i) {
            EXPECT_EQ(match.board[letterCell(match, i).row][letterCell(match, i).col], 'A' + i);
            cells.insert({letterCell(match, i).row, letterCell(match, i).col});
        }
        // A set drops duplicates, so 26 entries mean no two letters share a cell. The blank count
        // covers the rest of the board: 25 * 40 - 26 = 974, so no stray mark is left behind.
        EXPECT_EQ(cells.size(), 26u);
        EXPECT_EQ(blanks, 974);
    }
}

TEST(Match, TakingLettersAddsEachLegsWholeMetres)
{
    const Match board
        = matchWith({{'A', 0, 0}, {'B', 1, 1}, {'C', 3, 3}, {'D', 10, 10}, {'E', 12, 12}});
    // The player opens on A, the computer starts on D: start letters add nothing.
    Match match = replayLetters(letterCells(board), 1, Side::Player, "AD");
    EXPECT_EQ(match.player().total, 0);
    EXPECT_EQ(match.turn, 1);
    EXPECT_EQ(match.position.mover, Side::Player);
    // The position is told from the mover's view: with both start letters taken it is the player's
    // move again, so moverLast is A (0) and otherLast is D (3).
    EXPECT_EQ(match.position.moverLast, 0);
    EXPECT_EQ(match.position.otherLast, 3);
    EXPECT_EQ(match.player().path[0], 'A');
    // A to B is 1.41 and counts 1; D to E is 2.83 and counts 2; B to C is 2.83 and counts 2,
    // 3 in all and not 4.
    match = replayLetters(letterCells(board), 1, Side::Player, "ADBEC");
    EXPECT_EQ(match.player().total, 3);
    EXPECT_EQ(match.computer().total, 2);
    EXPECT_EQ(match.player().path[2], 'C');
    EXPECT_EQ((Cell {match.player().row, match.player().col}), (Cell {3, 3}));
    EXPECT_EQ(match.turn, 2); // the player has taken C, the computer's letter of turn 2 is next
    EXPECT_EQ(match.position.mover, Side::Computer);
    EXPECT_FALSE(match.isFree(4));
}
