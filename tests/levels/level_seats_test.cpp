// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/letter_pool.h"
#include "ai/sampled_search.h"
#include "engine/match.h"
#include "engine/replay.h"
#include "engine/rules.h"
#include "levels/level_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

// The same match with the two seats turned round by hand: the plays change places, and so do
// the opener and the side to pick. Nothing else about the position changes.
Match seatsSwapped(const Match& match)
{
    Match swapped = match;
    std::swap(swapped.sides[0], swapped.sides[1]);
    swapped.opener = otherSide(match.opener);
    swapped.position.mover = otherSide(match.position.mover);
    return swapped;
}

char letterOf(const Level& level, std::uint64_t seed, const Match& match)
{
    ScriptedRandom random({}, seed);
    const auto player = makePlayer(level, random);
    MatchObserver nobody;
    const NextMove next = nextMove(match);
    return upperLetter(player->choose(match, next.side, next.opening, nobody).letter);
}

} // namespace

// A level plays the side whose pick it is: on either seat of the same position it takes the
// same letter, start letters and every stage of its move rules included.
TEST(LevelSeats, EveryRuleLevelPicksTheSameLetterFromEitherSeat)
{
    const std::string prefixes[] = {
        "", "Q", "QH", "QHA", "QHAZ", "QHAZMBXCDE", "QHAZMBXCDEFGIJKLN", "QHAZMBXCDEFGIJKLNOPRSTU"};
    for (const Level& level : levelsUpTo(kUsualTopLevel)) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            for (const std::string& letters : prefixes) {
                for (Side opener : {Side::Player, Side::Computer}) {
                    const Match match
                        = replayLetters(letterCells(randomMatch(seed + 40, level.number)),
                            level.number, opener, letters);
                    EXPECT_EQ(
                        letterOf(level, seed, match), letterOf(level, seed, seatsSwapped(match)))
                        << "level " << level.number << ", seed " << seed << ", after '" << letters
                        << "'";
                }
            }
        }
    }
}

// Level 7's sample count depends on whether the side to pick opened, not on its seat.
TEST(LevelSeats, TheSampleBudgetFollowsTheOpenerNotTheSeat)
{
    const LetterPool pool;
    const std::string letters = "QHAZMBXCDEFGIJKLNOPRSTUV";
    for (Side opener : {Side::Player, Side::Computer}) {
        for (std::size_t n = 16; n <= 21; ++n) {
            const Match match
                = replayLetters(letterCells(randomMatch(8, 7)), 7, opener, letters.substr(0, n));
            ASSERT_GE(match.turn, 8);
            ASSERT_LE(match.turn, 10);
            const int row = match.position.mover == opener ? 0 : 5;
            EXPECT_EQ(sampleBudget(match, pool), pool.trialCounts[row + match.turn - 8]) << n;
            EXPECT_EQ(sampleBudget(seatsSwapped(match), pool), sampleBudget(match, pool)) << n;
        }
    }
}

TEST(LevelSeats, ALevelAskedForTheSideNotToPickRefuses)
{
    const Match match = randomMatch(5, 1);
    ScriptedRandom random({}, 1);
    const auto player = makePlayer(*findLevel(1), random);
    MatchObserver nobody;
    EXPECT_THROW(
        player->choose(match, otherSide(match.position.mover), true, nobody), std::logic_error);
}
