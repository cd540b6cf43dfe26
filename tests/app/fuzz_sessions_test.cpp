// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzzer's saved sessions as ordinary tests: the seed sessions, and every input
// that once broke the program (kept in fuzz/regressions with a note of what it broke). Each
// runs the whole program with the match checked after every taken letter; a broken rule
// aborts with its message. Also checks that the checks themselves notice a broken match.

#include "fuzz/fuzz_session.h"

#include "engine/replay.h"
#include "test_support.h"

#include "fuzz/saved_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace travolinde;

namespace {

class SavedSession : public ::testing::TestWithParam<std::string> { };

TEST_P(SavedSession, RunsToItsEndWithEveryRuleKept)
{
    const std::optional<std::string> bytes = travolinde::fuzz::savedBytes(GetParam());
    ASSERT_TRUE(bytes) << GetParam();
    fuzz::runSession(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedSession,
    ::testing::ValuesIn(travolinde::fuzz::savedInputs({"corpus", "regressions"})),
    [](const ::testing::TestParamInfo<std::string>& info) {
        return travolinde::fuzz::testName(info.param);
    });

// A match in turn 2 as the game leaves it right after the player's letter: both started,
// both moved in turn 1, the player has taken its letter of turn 2 (still upper case), the
// computer's pick is next.
struct Played {
    Match match;
    char letter = 'E';
    fuzz::TakeHistory history {4, 1};
};

Played playedMatch()
{
    Played p;
    const Match board = travolinde::testing::randomMatch(7, 7, Side::Player);
    p.match = replayLetters(letterCells(board), 7, Side::Player, "ABCDE");
    return p;
}

TEST(FuzzChecks, AcceptTheGamesOwnState)
{
    Played p = playedMatch();
    EXPECT_EQ(fuzz::brokenInvariant(p.match, Side::Player, p.letter, p.history), "");
}

TEST(FuzzChecks, NoticeEachKindOfBrokenMatch)
{
    struct Case {
        const char* what;
        std::function<void(Played&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"a stray letter on the board",
            [](Played& p) {
                auto& cell
                    = p.match.board[letterCell(p.match, 25).row][letterCell(p.match, 25).col];
                p.match
                    .board[(letterCell(p.match, 25).row + 1) % kRows][letterCell(p.match, 25).col]
                    = cell;
            }},
        {"a used letter lowered on the board",
            [](Played& p) {
                p.match.board[letterCell(p.match, 0).row][letterCell(p.match, 0).col] = 'a';
            }},
        {"a letter in both paths", [](Played& p) { p.match.computer().path[2] = 'E'; }},
        {"a used letter still free",
            [](Played& p) { travolinde::testing::setFree(p.match, 1, true); }},
        {"a total off by one", [](Played& p) { p.match.computer().total += 1; }},
        {"the turn out of range", [](Played& p) { p.match.turn = 14; }},
        {"a taken letter not in the path", [](Played& p) { p.letter = 'F'; }},
        {"the taken count not grown by one", [](Played& p) { p.history.taken = 5; }},
        {"the wrong side to pick", [](Played& p) { p.match.position.mover = Side::Player; }},
        {"a last letter wrong", [](Played& p) { p.match.position.otherLast = 7; }},
    };
    for (const Case& c : cases) {
        Played p = playedMatch();
        c.breakIt(p);
        EXPECT_NE(fuzz::brokenInvariant(p.match, Side::Player, p.letter, p.history), "") << c.what;
    }
}

TEST(FuzzChecks, StopAProgramThatWritesWithoutReading)
{
    fuzz::BoundedSink sink;
    sink.limit = 100;
    std::ostream out(&sink);
    EXPECT_DEATH(
        {
            for (;;)
                out << "a screen that is drawn again and again\n";
        },
        "no longer reads");
}

} // namespace
