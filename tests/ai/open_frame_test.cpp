// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/densest_rectangle.h"
#include "ai/open_frame.h"
#include "ai/openings.h"
#include "open_frame_reference.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

// Places letters A, B, C... at the given cells, all free.
Match boardOf(const std::vector<Cell>& cells)
{
    Match match = blankMatch(4);
    match.position.freeMask = 0;
    char letter = 'A';
    for (const Cell& cell : cells) {
        putLetter(match, letter, cell.row, cell.col);
        setFree(match, letter - 'A', 1);
        ++letter;
    }
    return match;
}

} // namespace

TEST(DensityScore, WeighsSizeAgainstLetters)
{
    struct Case {
        int height, width, candidates;
        double score;
    };
    const Case cases[] = {
        {1, 1, 1, 100.0}, // a lone letter pays a hundredfold
        {2, 3, 3, 0.4714045},
        {3, 3, 2, 1.0606602},
        {10, 10, 1, 1000.0}, // equal to the starting best, so never chosen
        {11, 10, 1, 1048.80884817},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(densityScore(c.height, c.width, c.candidates), c.score, 1e-6)
            << c.height << "x" << c.width << " with " << c.candidates;
}

TEST(DensestRectangle, EqualScoresGoToTheFirstMet)
{
    struct Case {
        const char* why;
        std::vector<Cell> letters;
        DenseRectangle densest;
    };
    const Case cases[] = {
        {"two pairs side by side: the upper one", {{10, 5}, {10, 6}, {3, 30}, {3, 31}},
            {3, 30, 1, 2}},
        {"two pairs in one row: the left one", {{10, 30}, {10, 31}, {10, 5}, {10, 6}},
            {10, 5, 1, 2}},
        // Four letters on the corners of a 4 by 4 square score 0.5, as a pair does.
        {"square above a pair", {{2, 2}, {2, 5}, {5, 2}, {5, 5}, {10, 30}, {10, 31}}, {2, 2, 4, 4}},
        {"pair above a square", {{3, 2}, {3, 5}, {6, 2}, {6, 5}, {1, 30}, {1, 31}}, {1, 30, 1, 2}},
        // From (5, 5) four letters along the row in a 1 by 8 and four down the column in an
        // 8 by 1 score alike: the lower height is met first.
        {"same corner, row before column",
            {{5, 5}, {5, 8}, {5, 10}, {5, 12}, {8, 5}, {10, 5}, {12, 5}}, {5, 5, 1, 8}},
    };
    for (const Case& c : cases) {
        const Match match = boardOf(c.letters);
        EXPECT_EQ(densestRectangle(match), c.densest) << c.why;
        EXPECT_EQ(plainDensestRectangle(match), c.densest) << c.why;
    }
}

TEST(OpenFrame, LooksTowardsTheFrame)
{
    struct Case {
        const char* why;
        std::vector<Cell> letters; // A, B, C... in this order
        char expected;
    };
    // A dense 2 by 2 block decides the tentative letter; the letters after it lie outside the
    // block, some in reach of the look towards the frame.
    const Case cases[] = {
        {"top: a letter in range replaces the tentative one",
            {{4, 20}, {4, 21}, {5, 20}, {5, 21}, {1, 23}}, 'E'},
        {"top: a letter just out of range changes nothing",
            {{4, 20}, {4, 21}, {5, 20}, {5, 21}, {1, 27}}, 'A'},
        {"left: the nearest to the anchor, not to the letter",
            {{10, 3}, {10, 4}, {11, 3}, {11, 4}, {6, 2}, {14, 1}}, 'F'},
        {"bottom", {{20, 30}, {20, 31}, {21, 30}, {21, 31}, {23, 34}, {24, 27}}, 'F'},
        {"right", {{5, 35}, {5, 36}, {6, 35}, {6, 36}, {9, 38}}, 'E'},
        // (3, 3) is 3 from the top and from the left; the top row comes first in the frame.
        {"equally near two sides: the top one", {{3, 3}, {3, 4}, {4, 3}, {4, 4}, {0, 8}, {8, 0}},
            'E'},
        // On the outermost ring the letter is its own anchor and nothing lies beyond it.
        {"ring: the tentative letter stays", {{10, 0}, {10, 1}, {11, 0}, {11, 1}, {7, 0}}, 'A'},
        // A in the corner is its own anchor: the right and the bottom search both run, empty.
        {"corner: both searches empty", {{24, 39}, {24, 38}, {23, 38}, {20, 36}}, 'A'},
    };
    for (const Case& c : cases) {
        const Match match = boardOf(c.letters);
        EXPECT_EQ(openFrame(match), c.expected) << c.why;
    }
}

// Each side's look towards the frame searches three limits away from the board's edge: five
// columns (or rows) either way of the anchor, and the line next to the tentative letter's own.
// A 2 by 2 block decides the tentative letter; one more letter stands exactly on a limit, and
// is handed back instead, or one cell past it, and the tentative letter stays. The letters at
// the limits along the frame stand on the outermost ring, so the frame's own line is searched
// too.
TEST(OpenFrame, LookTowardsTheFrameStopsAtItsLimits)
{
    struct Side {
        const char* name;
        std::vector<Cell> block; // A to D
        char tentative;
    };
    // Top: A (4, 20) is 4 from (0, 20); rows 0 to 3, columns 15 to 25.
    const Side top {"top", {{4, 20}, {4, 21}, {5, 20}, {5, 21}}, 'A'};
    // Right: B (10, 36) is 3 from (10, 39); rows 5 to 15, columns 37 to 39.
    const Side right {"right", {{10, 35}, {10, 36}, {11, 35}, {11, 36}}, 'B'};
    // Bottom: C (20, 20) is 4 from (24, 20); rows 21 to 24, columns 15 to 25.
    const Side bottom {"bottom", {{19, 20}, {19, 21}, {20, 20}, {20, 21}}, 'C'};
    // Left: A (10, 3) is 3 from (10, 0); rows 5 to 15, columns 0 to 2.
    const Side left {"left", {{10, 3}, {10, 4}, {11, 3}, {11, 4}}, 'A'};

    struct Case {
        const Side& side;
        const char* limit;
        Cell at; // on the limit: found
        Cell past; // one cell beyond it: not searched
    };
    const Case cases[] = {
        {top, "first column", {0, 15}, {0, 14}},
        {top, "last column", {0, 25}, {0, 26}},
        {top, "row above the letter", {3, 24}, {4, 24}},
        {right, "first row", {5, 39}, {4, 39}},
        {right, "last row", {15, 39}, {16, 39}},
        {right, "column right of the letter", {14, 37}, {14, 36}},
        {bottom, "first column", {24, 15}, {24, 14}},
        {bottom, "last column", {24, 25}, {24, 26}},
        {bottom, "row below the letter", {21, 24}, {20, 24}},
        {left, "first row", {5, 0}, {4, 0}},
        {left, "last row", {15, 0}, {16, 0}},
        {left, "column left of the letter", {14, 2}, {14, 3}},
    };
    for (const Case& c : cases) {
        std::vector<Cell> letters = c.side.block;
        letters.push_back(c.at);
        EXPECT_EQ(openFrame(boardOf(letters)), 'E') << c.side.name << ", " << c.limit << ": on it";
        letters.back() = c.past;
        EXPECT_EQ(openFrame(boardOf(letters)), c.side.tentative)
            << c.side.name << ", " << c.limit << ": one past it";
    }
}

TEST(OpenFrame, CornerLetterIsItsOwnAnchor)
{
    // C at (23, 38) is as near (23, 39) as A is, but A stands on (24, 39) itself.
    const Match match = boardOf({{24, 39}, {24, 38}, {23, 38}});
    const auto start = nearestFrameLetter(match, densestRectangle(match));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->letter, (Cell {24, 39}));
    EXPECT_EQ(start->anchor, (Cell {24, 39}));
}

namespace {

// Random boards of several shapes: as dealt, letters in clusters, letters crowding the
// outermost ring, letters packed into the corners; on half of them the player has already
// opened, its letter lowered on the board or only flagged as taken.
Match variedBoard(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    auto below = [&random](int bound) { return static_cast<int>(random() % bound); };
    Match match = blankMatch(4, Side::Computer);
    const int shape = static_cast<int>(seed % 4);
    Cell centres[3];
    for (Cell& centre : centres)
        centre = {below(kRows), below(kCols)};
    for (int i = 0; i < kLetters; ++i) {
        for (;;) {
            Cell cell {below(kRows), below(kCols)};
            if (shape == 1) {
                const Cell centre = centres[below(3)];
                cell = {std::clamp(centre.row + below(7) - 3, 0, kRows - 1),
                    std::clamp(centre.col + below(7) - 3, 0, kCols - 1)};
            } else if (shape == 2 && below(4) != 0) {
                cell = borderCells()[below(kBorderCells)];
            } else if (shape == 3 && below(4) != 0) {
                const int row = below(4);
                const int col = below(4);
                cell = {below(2) ? row : kRows - 1 - row, below(2) ? col : kCols - 1 - col};
            }
            if (match.board[cell.row][cell.col] == ' ') {
                putLetter(match, static_cast<char>('A' + i), cell.row, cell.col);
                break;
            }
        }
    }
    if ((seed / 4) % 2 == 1) {
        match.opener = Side::Player;
        const char start = static_cast<char>('A' + below(kLetters));
        if (below(2))
            markUsed(match, start);
        else
            setFree(match, start - 'A', false);
    }
    return match;
}

} // namespace

TEST(OpenFrame, FastSearchChoosesAsThePlainReading)
{
    const int boards = checkCount(200, 10000);
    const auto begin = std::chrono::steady_clock::now();
    int differing = 0;
    for (int k = 0; k < boards; ++k) {
        const auto seed = static_cast<std::uint64_t>(k + 1);
        const Match match = variedBoard(seed);
        const DenseRectangle fast = densestRectangle(match);
        const DenseRectangle plain = plainDensestRectangle(match);
        const char fastLetter = openFrame(match);
        const char plainLetter
            = letterAt(match, lookTowardsFrame(match, plainNearestFrameLetter(match, plain)));
        if (fast != plain || fastLetter != plainLetter) {
            ++differing;
            ADD_FAILURE() << "seed " << seed << ": fast (" << fast.row << "," << fast.col << ","
                          << fast.height << "," << fast.width << ") " << fastLetter << ", plain ("
                          << plain.row << "," << plain.col << "," << plain.height << ","
                          << plain.width << ") " << plainLetter;
        }
        EXPECT_EQ(match.isFree(fastLetter - 'A'), 1) << "seed " << seed;
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    RecordProperty("boards", boards);
    std::printf("%d boards compared in %.1f s, %d differing\n", boards, seconds, differing);
}
