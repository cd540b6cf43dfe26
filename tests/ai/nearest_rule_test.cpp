// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/nearest_letter.h"
#include "ai/nearest_rule.h"
#include "ai/openings.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace travolinde;
using namespace travolinde::testing;

TEST(NearestLetter, TiesGoToTheUpperRowThenTheLeftColumn)
{
    struct Case {
        Placed a, b;
        char expected;
        const char* why;
    };
    // B is the answer in each row, so breaking ties by letter order would fail: in the last row
    // both squared distances are 5 and A comes first in the alphabet.
    const Case cases[] = {
        {{'A', 10, 13}, {'B', 12, 12}, 'B', "2.83 beats 3"},
        {{'A', 12, 10}, {'B', 8, 10}, 'B', "equal distances: the upper row"},
        {{'A', 10, 12}, {'B', 10, 8}, 'B', "same row: the left column"},
        {{'A', 11, 8}, {'B', 9, 12}, 'B', "upper row although further right"},
    };
    for (const Case& c : cases) {
        Match match = matchWith({c.a, c.b});
        match.computer().row = match.computer().col = 10;
        EXPECT_EQ(nearestRule(match), c.expected) << c.why;
    }
}

TEST(NearestLetter, WholeDistancesCountAlikeAndTheFirstMetWins)
{
    // About 5.83 (first in scan order) and 5.10 from (0, 0): both count as 5.
    Match match = matchWith({{'A', 3, 5}, {'B', 5, 1}});
    // The last argument picks the measure: true compares distances cut to whole numbers, so the
    // upper row wins the tie at 5; false compares them exactly, 26 against 34 squared.
    EXPECT_EQ(nearestAvailableLetter(match, {0, 0}, 0, 24, 0, 39, true), (Cell {3, 5}));
    EXPECT_EQ(nearestAvailableLetter(match, {0, 0}, 0, 24, 0, 39, false), (Cell {5, 1}));
}

TEST(NearestLetter, RangesAreClippedAndUsedLettersNeverCount)
{
    // From (12, 20) the squared distances are 544 to A and 505 to B; C lies on the starting cell
    // and would win every range holding it if it were still free.
    Match match = matchWith({{'A', 0, 0}, {'B', 24, 39}, {'C', 12, 20}});
    markUsed(match, 'C');
    EXPECT_EQ(nearestAvailableLetter(match, {12, 20}, -5, 40, -5, 60, false), (Cell {24, 39}));
    EXPECT_EQ(nearestAvailableLetter(match, {12, 20}, -5, 10, -5, 10, false), (Cell {0, 0}));
    EXPECT_EQ(nearestAvailableLetter(match, {12, 20}, 20, 30, 30, 50, false), (Cell {24, 39}));
    // Only C lies inside these bounds, and it is used, so the result is empty.
    EXPECT_EQ(nearestAvailableLetter(match, {12, 20}, 5, 20, 5, 30, false), std::nullopt);
    // The bounds are first and last row, then first and last column; rows 30 to 40 lie wholly
    // below the board, whose last row is 24.
    EXPECT_EQ(nearestAvailableLetter(match, {12, 20}, 30, 40, 0, 39, false), std::nullopt);
}

TEST(NearestRule, TakesTheLastLetterWhereverItLies)
{
    Match match = matchWith({{'A', 0, 0}, {'Z', 24, 39}});
    markUsed(match, 'A');
    match.computer().row = match.computer().col = 0;
    EXPECT_EQ(nearestRule(match), 'Z');
}

namespace {

// 26 letter cells with A at (12, 20) and B at (12, 21): rows add up to 300 and columns to
// 510, or to 525 when the last pair leans right.
Match centreBoard(bool leanRight)
{
    Match match = blankMatch(2);
    putLetter(match, 'A', 12, 20);
    putLetter(match, 'B', 12, 21);
    char letter = 'C';
    // Each pair adds 23 to the rows and 39 to the columns; with A and B the sums reach 277 and 470
    // before the last pair.
    for (int k = 0; k < 11; ++k) {
        putLetter(match, letter++, k, k);
        putLetter(match, letter++, 23 - k, 39 - k);
    }
    // Both last pairs add 23 to the rows, but this one adds 55 to the columns instead of 40, which
    // moves only the centre's column.
    if (leanRight) {
        putLetter(match, letter++, 11, 16);
        putLetter(match, letter++, 12, 39);
    } else {
        putLetter(match, letter++, 11, 11);
        putLetter(match, letter++, 12, 29);
    }
    return match;
}

} // namespace

// The divisor is 25 although 26 letters are summed: 525 / 26 is about 20.2, which would leave A
// the nearest in the second case.
TEST(OpenCentre, SharesTheSumsOutOver25)
{
    EXPECT_EQ(openCentre(centreBoard(false)), 'A'); // centre (300 / 25, 510 / 25) = (12, 20)
    EXPECT_EQ(openCentre(centreBoard(true)), 'B'); // 525 / 25 = 21
    // The player's start letter still counts for the centre but cannot be taken.
    Match match = centreBoard(false);
    markUsed(match, 'A');
    EXPECT_EQ(openCentre(match), 'B');
}

TEST(OpenRandom, DrawsUntilItMeetsAFreeLetter)
{
    Match match = randomMatch(1);
    markUsed(match, 'C');
    markUsed(match, 'D');
    // Four draws are used up: three land on taken letters, then 30 mod 26 = 4 gives E.
    ScriptedRandom random({2, 3, 29, 30});
    EXPECT_EQ(openRandom(match, random), 'E'); // C, D, D again (29 mod 26), then E
}
