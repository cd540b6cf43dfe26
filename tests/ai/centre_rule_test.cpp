// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/centre_rule.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

TEST(CentreRule, WeighsTheCentreLetterAgainstTheNearest)
{
    struct Case {
        const char* why;
        int turn;
        Side opener;
        Cell computer;
        std::vector<Placed> letters;
        char expected;
    };
    const Case cases[] = {
        // Centre (0, 0): a = 0, b = 5.657 for C, g = 7.071; 3.536 < 5.657.
        {"the farther centre letter", 11, Side::Player, {5, 5},
            {{'A', 0, 0}, {'B', 0, 1}, {'C', 1, 1}}, 'A'},
        // Centre (10, 12): g = 2, a = 4 for B, b = 3 for A; 0.5 g + 0.5 a equals b.
        {"an exact tie takes the nearest", 11, Side::Player, {10, 10},
            {{'A', 10, 7}, {'B', 14, 12}, {'C', 6, 19}}, 'A'},
        // One step right: g = 1, b = 4; 2.5 < 4.
        {"just past the tie the centre wins", 11, Side::Player, {10, 11},
            {{'A', 10, 7}, {'B', 14, 12}, {'C', 6, 19}}, 'B'},
        {"one letter left", 12, Side::Player, {3, 4}, {{'Q', 20, 30}}, 'Q'},
        // Two left when the computer opened: centre (2, 11), A and B both 9 from it, A first.
        // Counting one letter fewer would put the centre at (4, 22), next to B.
        {"the computer opened: two letters left", 12, Side::Computer, {12, 13},
            {{'A', 2, 2}, {'B', 2, 20}}, 'A'},
    };
    for (const Case& c : cases) {
        Match match = matchWith(c.letters, 3, c.opener);
        match.turn = c.turn;
        match.computer().row = c.computer.row;
        match.computer().col = c.computer.col;
        EXPECT_EQ(centreRule(match), c.expected) << c.why;
        match.level = 4;
        EXPECT_EQ(centreRule(match), c.expected) << c.why;
    }
}
