// SPDX-License-Identifier: GPL-3.0-or-later
// Level 7's move rule: which way it plays in each turn, the waiting message, and the isolation
// test that takes a lone nearest letter before the planner's choice.

#include "ai/combined_rule.h"
#include "ai/computer_player.h"
#include "ai/isolation.h"
#include "ai/nearest_rule.h"
#include "level7_play.h"
#include "levels/level_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

const std::string kThinking = "\n Un attimo sto pensando...";

TEST(IsolationTest, TakesTheNearestLetterWhenNothingFreeLiesWithinEight)
{
    // The computer stands on used A at (12, 20), N is B at (12, 22), and the planner
    // proposed P in the far corner unless a row says otherwise.
    struct Case {
        const char* why;
        std::vector<Placed> others; // free unless named in `used`
        std::string used; // taken; the screen has lowered its cell
        std::string usedNotRedrawn; // taken; its cell still shows the capital
        char proposal;
        char expected;
    };
    const Case cases[] = {
        {"squared distance 61 from N: crowded", {{'C', 17, 28}}, "", "", 'P', 'P'},
        {"exactly 8 along the row: not near", {{'C', 12, 30}}, "", "", 'P', 'B'},
        {"exactly 8 down the column: not near", {{'C', 20, 22}}, "", "", 'P', 'B'},
        {"squared distance 65: not near", {{'C', 16, 29}}, "", "", 'P', 'B'},
        {"a used letter beside N never counts", {{'C', 12, 23}}, "C", "", 'P', 'B'},
        {"nor one the screen still shows free", {{'C', 12, 23}}, "", "C", 'P', 'B'},
        {"the proposal is N", {{'C', 17, 28}}, "", "", 'B', 'B'},
        {"the proposal itself crowds N", {{'D', 12, 27}}, "", "", 'D', 'D'},
        // E at (12, 18) is as near as B and further left, so E is N; B within 8 crowds it.
        {"two equally near letters", {{'E', 12, 18}}, "", "", 'P', 'P'},
    };
    for (const Case& c : cases) {
        Match match = matchWith({{'A', 12, 20}, {'B', 12, 22}, {'P', 0, 0}}, 7);
        for (const Placed& p : c.others) {
            putLetter(match, p.letter, p.row, p.col);
            setFree(match, p.letter - 'A', 1);
        }
        markUsed(match, 'A');
        for (char letter : c.used)
            markUsed(match, letter);
        for (char letter : c.usedNotRedrawn)
            setFree(match, letter - 'A', 0);
        match.computer().row = 12;
        match.computer().col = 20;
        const Proposal proposal {c.proposal, letterCell(match, c.proposal - 'A')};
        const Proposal result = isolationTest(match, proposal);
        EXPECT_EQ(result.letter, c.expected) << c.why;
        EXPECT_EQ(result.cell, letterCell(match, c.expected - 'A')) << c.why;
    }
}

// What a level's move tells the front end, and the letter it takes.
struct Heard final : MatchObserver {
    std::string said;
    void thinking(const Match&, Side) override { said += kThinking; }
};

std::string moveOutput(const Match& match, int level, char* letter = nullptr)
{
    Heard heard;
    ScriptedRandom random({}, 99);
    const auto player = makePlayer(*findLevel(level), random);
    const char chosen
        = static_cast<char>('A' + player->choose(match, Side::Computer, false, heard).letter);
    if (letter)
        *letter = chosen;
    return heard.said;
}

std::string level7Output(Level7Match& match, char& letter)
{
    Heard heard;
    ScriptedRandom random({}, 99);
    letter = combinedRule(match, match, random, heard, Side::Computer);
    return heard.said;
}

TEST(CombinedRule, PlansOnlyInTurnsThreeToTenAndAnnouncesOnlyTheLookAhead)
{
    for (Side opener : {Side::Computer, Side::Player})
        for (int turn = 1; turn <= 12; ++turn) {
            Level7Match match
                = playLevel7(static_cast<std::uint64_t>(40 + turn), opener, turn % 2, turn);
            const Level7Match before = match;
            char computerLetter = ' ';
            const std::string output = level7Output(match, computerLetter);
            const bool planner = turn >= 3 && turn <= 10;
            EXPECT_EQ(output, turn <= 7 && planner ? kThinking : "") << "turn " << turn;
            EXPECT_EQ(match.isFree(letterIndex(computerLetter)), 1) << "turn " << turn;
            if (planner) {
                // The pool was brought up to date: exactly the free letters are live.
                const int free = match.position.freeCount();
                EXPECT_EQ(match.poolSize, free) << "turn " << turn;
            } else {
                EXPECT_EQ(computerLetter, nearestRule(before)) << "turn " << turn;
                EXPECT_EQ(match.letterPool, before.letterPool) << "turn " << turn;
                EXPECT_EQ(match.poolSize, before.poolSize) << "turn " << turn;
            }
        }
}

TEST(CombinedRule, NoOtherLevelShowsTheMessage)
{
    for (int level = 1; level <= 6; ++level)
        for (int turn : {3, 5, 7}) {
            const Match match = playLevel7(
                static_cast<std::uint64_t>(level * 10 + turn), Side::Computer, false, turn);
            EXPECT_EQ(moveOutput(match, level), "") << "level " << level << " turn " << turn;
        }
}

} // namespace
