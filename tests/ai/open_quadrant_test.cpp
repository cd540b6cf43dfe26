// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/openings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

TEST(OpenQuadrant, StartsFromTheCornerOfTheFullestQuarter)
{
    struct Case {
        const char* why;
        std::vector<Placed> letters;
        char used; // a letter the player opened with, or ' '
        char expected;
    };
    const Case cases[] = {
        // Two letters top left and two top right: the top left quarter, although C sits
        // right by its own corner.
        {"tie goes to the earlier quarter",
            {{'A', 5, 5}, {'B', 10, 10}, {'C', 0, 38}, {'D', 2, 30}}, ' ', 'A'},
        {"a later quarter with more letters",
            {{'A', 1, 1}, {'B', 2, 2}, {'C', 20, 30}, {'D', 22, 35}, {'E', 24, 25}}, ' ', 'D'},
        // Bottom left holds three letter cells with the player's Z, top left two: bottom left
        // wins, and its nearest other letter to (24, 0) is taken.
        {"a taken letter still counts",
            {{'A', 1, 1}, {'B', 2, 2}, {'C', 15, 5}, {'D', 20, 15}, {'Z', 24, 0}}, 'Z', 'C'},
        // B is about 6.08 from (0, 0) and A about 6.71: both count as 6, and A comes first.
        {"whole metres tie", {{'B', 6, 1}, {'A', 3, 6}}, ' ', 'A'},
        {"whole metres decide", {{'B', 6, 1}, {'A', 3, 7}}, ' ', 'B'},
    };
    for (const Case& c : cases) {
        Match match = matchWith(c.letters, 3);
        if (c.used != ' ')
            markUsed(match, c.used);
        EXPECT_EQ(openQuadrant(match), c.expected) << c.why;
    }
}

// The quarters meet between rows 12 and 13 and between columns 19 and 20. Each pair of
// neighbouring quarters gets two boards, named by the earlier quarter E (in the order top left,
// top right, bottom left, bottom right) and the later one L:
// - "at": A stands on E's last line, beside a far letter of E, and L holds two letters, one of
//   them nearer L's corner than A. E and L hold two letter cells each, E wins the tie and A is
//   nearest E's corner. Were A's line L's, or not E's, L would hold more and give its own letter.
// - "past": A stands on L's first line, nearer E's corner than E's own letter, and L holds one
//   more letter, nearer L's corner than A. L holds two against one and gives that letter. Were
//   A's line E's, E would tie and give A; were it not L's, E would win the tie and give its own.
TEST(OpenQuadrant, QuarterBoundaries)
{
    struct Case {
        const char* why;
        std::vector<Placed> letters;
        char expected;
    };
    const Case cases[] = {
        // Rows 12 and 13 on the left: A is 12 from (0, 0) and (24, 0), B 18 from (0, 0),
        // C 5 from (24, 0).
        {"row 12 is the top left's", {{'A', 12, 0}, {'B', 2, 18}, {'C', 22, 5}, {'D', 16, 19}},
            'A'},
        // A is 13 from (0, 0) and 11 from (24, 0).
        {"row 13 is the bottom left's", {{'A', 13, 0}, {'B', 2, 18}, {'C', 22, 5}}, 'C'},
        // The same on the right, mirrored left to right.
        {"row 12 is the top right's", {{'A', 12, 39}, {'B', 2, 21}, {'C', 22, 34}, {'D', 16, 20}},
            'A'},
        {"row 13 is the bottom right's", {{'A', 13, 39}, {'B', 2, 21}, {'C', 22, 34}}, 'C'},
        // Columns 19 and 20 at the top: A is 19 from (0, 0) and 20 from (0, 39), B 20 from
        // (0, 0), C 4 from (0, 39).
        {"column 19 is the top left's", {{'A', 0, 19}, {'B', 12, 16}, {'C', 2, 35}, {'D', 12, 22}},
            'A'},
        // A is 20 from (0, 0) and 19 from (0, 39); B (12, 19) is 22 from (0, 0).
        {"column 20 is the top right's", {{'A', 0, 20}, {'B', 12, 19}, {'C', 2, 35}}, 'C'},
        // Columns 19 and 20 at the bottom: B (13, 18) is 21 from (24, 0), C 4 from (24, 39).
        {"column 19 is the bottom left's",
            {{'A', 24, 19}, {'B', 13, 18}, {'C', 22, 35}, {'D', 13, 22}}, 'A'},
        {"column 20 is the bottom right's", {{'A', 24, 20}, {'B', 13, 18}, {'C', 22, 35}}, 'C'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openQuadrant(matchWith(c.letters, 3)), c.expected) << c.why;
}
