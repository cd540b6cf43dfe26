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
