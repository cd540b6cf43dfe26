// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/distance.h"

#include <gtest/gtest.h>

using namespace travolinde;

TEST(Distance, LegsCountTheirWholeMetres)
{
    struct Case {
        int r1, c1, r2, c2;
        double exact;
        int metres;
    };
    const Case cases[] = {
        {10, 10, 10, 11, 1.0, 1}, // neighbours in a row
        {10, 10, 11, 10, 1.0, 1}, // neighbours in a column
        {10, 10, 11, 11, 1.41421356, 1}, // diagonal neighbours lose their fraction
        {0, 0, 3, 4, 5.0, 5}, // a whole leg stays whole
        {0, 0, 24, 39, 45.79301, 45}, // opposite corners, the longest leg
        {5, 5, 7, 7, 2.8284271, 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(cellDistance(c.r1, c.c1, c.r2, c.c2), c.exact, 1e-5);
        EXPECT_EQ(legMetres(c.r1, c.c1, c.r2, c.c2), c.metres);
        EXPECT_EQ(legMetres(c.r2, c.c2, c.r1, c.c1), c.metres);
    }
}

TEST(Distance, WholeMetresAreTheIntegerRootOfEverySquaredDistance)
{
    for (int dr = 0; dr <= 24; ++dr)
        for (int dc = 0; dc <= 39; ++dc) {
            int m = legMetres(0, 0, dr, dc);
            EXPECT_LE(m * m, dr * dr + dc * dc);
            EXPECT_GT((m + 1) * (m + 1), dr * dr + dc * dc);
        }
}
