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
    takeLetter(match, Side::Computer, 'A');
    match.poolSize = 4;
    match.tourFree[3] = 0;
    match.moveAnswer.push_back('A');
    ScriptedRandom random;
    initMatch(match, random);

    EXPECT_EQ(match.level, 6);
    EXPECT_EQ(match.starter, 0);
    for (const auto& row : match.board)
        for (char cell : row)
            EXPECT_EQ(cell, ' ');
    for (int i = 0; i < kLetters; ++i) {
        EXPECT_EQ(match.available[i], 1);
        EXPECT_EQ(match.tourFree[i], 1);
        EXPECT_EQ(match.letterPool[i], 'A' + i);
        EXPECT_EQ(match.tourCells[i], (Cell {100, 100}));
    }
    EXPECT_EQ(match.poolSize, 26);
    EXPECT_EQ(match.turn, 0);
    EXPECT_EQ(match.computerStarted + match.computerMoved + match.computerTotal, 0);
    for (char c : match.computerPath)
        EXPECT_EQ(c, ' ');
    for (char c : match.candidatePath)
        EXPECT_EQ(c, ' ');
    EXPECT_TRUE(match.moveAnswer.empty());
    EXPECT_EQ(match.trialCounts,
        (std::array<int, 10> {60500, 5000, 360, 50, 10, 30250, 2500, 180, 25, 5}));
}

TEST(Match, BorderCellsRunRoundTheRingWithEveryCornerTwice)
{
    Match match = emptyMatch();
    struct Case {
        int k;
        Cell cell;
    };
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
        EXPECT_EQ(match.borderCells[c.k], c.cell) << c.k;
}

TEST(Match, PlacementDrawsRowThenColumnAndDrawsBothAgainOnACollision)
{
    Match match = emptyMatch();
    // A at (0, 0); B collides there and is redrawn at (24, 39); the rest follow.
    std::vector<int> script = {0, 0, 0, 0, 24, 39};
    for (int i = 2; i < kLetters; ++i) {
        script.push_back(i);
        script.push_back(i + 10);
    }
    ScriptedRandom random(script);
    placeLetters(match, random);
    locateLetters(match);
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
        EXPECT_EQ(blanks, 974);
    }
}

TEST(Match, TakingLettersAddsEachLegsWholeMetres)
{
    Match match = matchWith({{'A', 0, 0}, {'B', 1, 1}, {'C', 3, 3}, {'D', 10, 10}, {'E', 12, 12}});
    takeLetter(match, Side::Player, 'A'); // a start letter adds nothing
    EXPECT_EQ(match.playerTotal, 0);
    EXPECT_EQ(match.playerStarted, 1);
    EXPECT_EQ(match.playerPath[0], 'A');
    match.turn = 1;
    takeLetter(match, Side::Player, 'B'); // 1.41 counts 1
    match.turn = 2;
    takeLetter(match, Side::Player, 'C'); // 2.83 counts 2: 3 in all, not 4
    EXPECT_EQ(match.playerTotal, 3);
    EXPECT_EQ(match.playerPath[2], 'C');
    EXPECT_EQ((Cell {match.playerRow, match.playerCol}), (Cell {3, 3}));

    match.computerTotal = 17;
    match.computerRow = match.computerCol = 10;
    takeLetter(match, Side::Computer, 'E'); // a leg of 2.83 on 17 makes 19
    EXPECT_EQ(match.computerTotal, 19);
    EXPECT_EQ(match.computerMoved, 1);
    EXPECT_EQ(match.available[4], 0);
}
