/*
 * Checks how a match is set up, mirrored, filled with letters and advanced, mostly by building a
 * Match with a helper, acting on it and reading its fields back. The tests share no state: each
 * builds its own values, and random draws are seeded or scripted so that results repeat. Letters
 * are characters in board and path, but indices from 0 for A to 25 for Z in available, letterRow
 * and letterCol.
 */
#include "ai/letter_pool.h"
#include "ai/tour_rule.h"
#include "board/match.h"
#include "engine/take_letter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace travolinde;
using namespace travolinde::testing;

TEST(Match, InitialisationResetsEverythingButTheMenuChoices)
{
    Match match = randomMatch(3, 6, 0);
    // A letter is taken first so that initMatch has a used match to clear, not one that is already
    // fresh.
    takeLetter(match, Side::Computer, 'A');
    ScriptedRandom random;
    initMatch(match, random);

    EXPECT_EQ(match.level, 6);
    EXPECT_EQ(match.starter, 0);
    for (const auto& row : match.board)
        for (char cell : row)
            EXPECT_EQ(cell, ' ');
    for (int i = 0; i < kLetters; ++i) {
        EXPECT_EQ(match.available[i], 1);
    }
    EXPECT_EQ(match.turn, 0);
    EXPECT_EQ(match.computer().started + match.computer().moved + match.computer().total, 0);
    for (char c : match.computer().path)
        EXPECT_EQ(c, ' ');
}

TEST(Match, LevelsWorkingMemoryStartsAfresh)
{
    const LetterPool pool;
    const TourTables tour;
    for (int i = 0; i < kLetters; ++i) {
        EXPECT_EQ(tour.tourFree[i], 1);
        EXPECT_EQ(pool.letterPool[i], 'A' + i);
        // (100, 100) lies outside the 25 by 40 board, so a cell not yet set cannot pass for a real
        // one.
        EXPECT_EQ(tour.tourCells[i], (Cell {100, 100}));
    }
    EXPECT_EQ(pool.poolSize, 26);
    for (char c : pool.candidatePath)
        EXPECT_EQ(c, ' ');
    // The last five counts are half the first five, from 60500 and 30250 down to 10 and 5. Which
    // five apply depends on who opened the match.
    EXPECT_EQ(pool.trialCounts,
        (std::array<int, 10> {60500, 5000, 360, 50, 10, 30250, 2500, 180, 25, 5}));
}

TEST(Match, MirroredViewSwapsTheSidesAndTheOpener)
{
    Match match = randomMatch(5, 3, 1);
    takeLetter(match, Side::Player, 'C');
    takeLetter(match, Side::Computer, 'K');
    const Match view = mirroredMatch(match);
    EXPECT_EQ(view.player().path, match.computer().path);
    EXPECT_EQ(view.computer().path, match.player().path);
    EXPECT_EQ(view.computer().row, match.player().row);
    // The opener flips from 1 to 0 along with the sides, while the board and the free letters stay
    // as they were.
    EXPECT_EQ(view.starter, 0);
    EXPECT_EQ(lastLetter(view, Side::Computer), 'C');
    EXPECT_EQ(view.board, match.board);
    EXPECT_EQ(view.available, match.available);
}

TEST(Match, BorderCellsRunRoundTheRingWithEveryCornerTwice)
{
    struct Case {
        int k;
        Cell cell;
    };
    // The index runs along the top row (0 to 39), the right column (40 to 64), the bottom row (65
    // to 104) and the left column (105 to 129). So 50 is row 50 - 40 = 10 on the right, and 110 is
    // row 110 - 105 = 5 on the left.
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
    Match match = emptyMatch();
    // A at (0, 0); B collides there and is redrawn at (24, 39); the rest follow.
    std::vector<int> script = {0, 0, 0, 0, 24, 39};
    // C to Z get columns 12 to 35, all different, so no further collision adds draws.
    for (int i = 2; i < kLetters; ++i) {
        script.push_back(i);
        script.push_back(i + 10);
    }
    ScriptedRandom random(script);
    placeLetters(match, random);
    locateLetters(match);
    // Two draws for A, four for B and 48 for the other 24 letters make 54. Redrawing only one
    // coordinate of B would give 53.
    EXPECT_EQ(random.draws, 54);
    EXPECT_EQ(letterCell(match, 0), (Cell {0, 0}));
    EXPECT_EQ(letterCell(match, 1), (Cell {24, 39}));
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
            EXPECT_EQ(match.board[match.letterRow[i]][match.letterCol[i]], 'A' + i);
            cells.insert({match.letterRow[i], match.letterCol[i]});
        }
        EXPECT_EQ(cells.size(), 26u);
        // 25 * 40 cells less 26 letters.
        EXPECT_EQ(blanks, 974);
    }
}

TEST(Match, TakingLettersAddsEachLegsWholeMetres)
{
    Match match = matchWith({{'A', 0, 0}, {'B', 1, 1}, {'C', 3, 3}, {'D', 10, 10}, {'E', 12, 12}});
    takeLetter(match, Side::Player, 'A'); // a start letter adds nothing
    EXPECT_EQ(match.player().total, 0);
    EXPECT_EQ(match.player().started, 1);
    EXPECT_EQ(match.player().path[0], 'A');
    // The turn is set by hand because it selects the path slot being written: C, taken on turn 2,
    // lands in path[2].
    match.turn = 1;
    takeLetter(match, Side::Player, 'B'); // 1.41 counts 1
    match.turn = 2;
    takeLetter(match, Side::Player, 'C'); // 2.83 counts 2: 3 in all, not 4
    EXPECT_EQ(match.player().total, 3);
    EXPECT_EQ(match.player().path[2], 'C');
    EXPECT_EQ((Cell {match.player().row, match.player().col}), (Cell {3, 3}));

    // Standing the computer on (10, 10) with 17 metres behind it makes E a move with a leg to add,
    // not a start letter.
    match.computer().total = 17;
    match.computer().row = match.computer().col = 10;
    takeLetter(match, Side::Computer, 'E'); // a leg of 2.83 on 17 makes 19
    EXPECT_EQ(match.computer().total, 19);
    EXPECT_EQ(match.computer().moved, 1);
    EXPECT_EQ(match.available[4], 0);
}
