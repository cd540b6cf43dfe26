// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's rules of a match: whose move it is, which letters are legal, what a letter
// does, and a turn loop that lets no player break them.

#include "engine/match_record.h"
#include "engine/play_match.h"
#include "engine/replay.h"
#include "engine/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace travolinde {
namespace {

using testing::randomMatch;

// Everything play can change, field by field.
bool sameState(const Match& a, const Match& b)
{
    // Only what a move writes to a side is compared; the board and the level take no part.
    auto same = [](const SidePlay& x, const SidePlay& y) {
        return x.path == y.path && x.total == y.total && x.row == y.row && x.col == y.col;
    };
    return a.position == b.position && a.turn == b.turn && same(a.player(), b.player())
        && same(a.computer(), b.computer()) && a.opener == b.opener;
}

// The board always comes from seed 9, so two calls with the same letters and opener give matches
// that can be compared. Letters go to the two sides in turn, starting with the opener.
Match after(std::string_view letters, Side opener = Side::Player)
{
    return replayLetters(letterCells(randomMatch(9)), 1, opener, letters);
}

TEST(Rules, TheOpenerStartsAndMovesFirstInEveryTurn)
{
    struct Case {
        Side opener;
        const char* letters;
        NextMove expected;
        int turn;
    };
    // With n letters taken the turn is n / 2 rounded down, and the opener moves when n is even: 25
    // letters give turn 12 and the other side. Opening lasts while the mover has no letter, so it
    // holds for n = 0 and n = 1. After all 26 the side named is the opener again, though nobody
    // moves.
    const Case cases[] = {
        {Side::Player, "", {false, true, Side::Player}, 0},
        {Side::Player, "A", {false, true, Side::Computer}, 0},
        {Side::Player, "AB", {false, false, Side::Player}, 1},
        {Side::Player, "ABC", {false, false, Side::Computer}, 1},
        {Side::Player, "ABCD", {false, false, Side::Player}, 2},
        {Side::Computer, "", {false, true, Side::Computer}, 0},
        {Side::Computer, "AB", {false, false, Side::Computer}, 1},
        {Side::Computer, "ABCDE", {false, false, Side::Player}, 2},
        {Side::Computer, "ABCDEFGHIJKLMNOPQRSTUVWXY", {false, false, Side::Player}, 12},
        {Side::Computer, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {true, false, Side::Computer}, 13},
    };
    for (const Case& c : cases) {
        const Match match = after(c.letters, c.opener);
        // The copy has to be taken before nextMove is asked, or the comparison at the end of the
        // loop would prove nothing.
        const Match copy = match;
        const NextMove next = nextMove(match);
        EXPECT_EQ(next.ended, c.expected.ended) << c.letters;
        EXPECT_EQ(next.opening, c.expected.opening) << c.letters;
        EXPECT_EQ(next.side, c.expected.side) << c.letters;
        EXPECT_EQ(match.turn, c.turn) << c.letters;
        // Asking changes nothing.
        EXPECT_TRUE(sameState(copy, match)) << c.letters;
    }
}

TEST(Rules, OnlyAFreeLetterOfAMatchUnderWayIsLegal)
{
    const Match match = after("AB");
    struct Case {
        int letter;
        bool legal;
    };
    // Letters are numbers from 0 to 25, so the character 'C', which is 67, is refused although
    // letter 2 is free. Negative and huge numbers must get a plain false, which calls for a range
    // check before the number is used to look anything up.
    const Case cases[] = {{2, true}, {25, true}, {0, false}, {1, false}, {kLetters, false},
        {kLetters + 1, false}, {-1, false}, {'C', false}, {1 << 30, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isLegal(match, c.letter), c.legal) << c.letter;
    // With A to Y taken only Z, number 25, is left; once it is taken too, no letter is legal.
    EXPECT_FALSE(isLegal(after("ABCDEFGHIJKLMNOPQRSTUVWXY"), 0));
    EXPECT_TRUE(isLegal(after("ABCDEFGHIJKLMNOPQRSTUVWXY"), 25));
    EXPECT_FALSE(isLegal(after("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 25));
}

TEST(Rules, AnIllegalLetterThrowsAndLeavesTheMatchAsItWas)
{
    Match match = after("ABC");
    const Match before = match;
    // The same match serves every round, so playLetter has to check the letter before it writes
    // anything: a change made ahead of one throw would still show in the later rounds. 0 and 2 are
    // taken letters, the other three are out of range.
    for (int letter : {0, 2, -1, kLetters, int {'C'}}) {
        EXPECT_THROW(playLetter(match, letter), std::invalid_argument) << letter;
        EXPECT_TRUE(sameState(before, match)) << letter;
    }
}

// A side that always answers the same thing, whatever the match.
struct Stubborn final : Player {
    Answer answer;
    explicit Stubborn(Answer a)
        : answer(a)
    {
    }
    Answer choose(const Match&, Side, bool, MatchObserver&) override { return answer; }
    std::string name() const override { return "il testardo"; }
};

TEST(PlayMatch, AComputerThatBreaksTheRulesStopsTheMatchLoudly)
{
    struct Case {
        const char* what;
        Answer answer;
        const char* named; // how the message names the answer
    };
    // The message names an answer by its letter when the number is in range, and by the bare
    // number when it isn't. Again carries no letter; a person may give it and is asked once more,
    // but from a computer it ends the match with an exception.
    const Case cases[] = {
        {"a taken letter", Answer::take(0), "'A'"},
        {"below the letters", Answer::take(-1), "la lettera numero -1"},
        {"past the letters", Answer::take(kLetters), "la lettera numero 26"},
        {"nothing at all", {Answer::Kind::Again}, "nessuna lettera"},
    };
    for (const Case& c : cases) {
        Match match = randomMatch(4);
        // The other side starts on A, so A is taken when the stubborn side first answers;
        // every other answer is wrong from the start.
        Stubborn computer(c.answer);
        Stubborn person(Answer::take(0));
        try {
            playMatch(match, person, computer);
            // Reached only if playMatch returns, which means the bad answer was let through. The
            // match is caught by hand, not with EXPECT_THROW, because the text of the exception is
            // checked too.
            ADD_FAILURE() << c.what << ": the match went on";
        } catch (const IllegalAnswer& e) {
            const std::string message = e.what();
            std::printf("%-20s -> %s\n", c.what, message.c_str());
            EXPECT_NE(message.find("il testardo (computer, livello 1)"), std::string::npos)
                << message;
            EXPECT_NE(message.find(std::string("ha risposto ") + c.named), std::string::npos)
                << message;
            // A is missing from the free letters, so the person's start letter had already been
            // played when the computer's answer was refused.
            EXPECT_NE(message.find("lettere libere: BCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
                << message;
        }
        EXPECT_EQ(match.computer().path[0], ' ') << c.what << ": nothing was taken";
    }
}

// What the observer saw of a match, in order.
struct Log final : MatchObserver {
    std::vector<std::string> events;
    void letterTaken(const Match&, Side side, int letter) override
    {
        // 'A' + letter is an int, and the cast turns it back into a character that can be appended
        // to the string.
        events.push_back(std::string(sideName(side)) + " " + static_cast<char>('A' + letter));
    }
    void matchEnded(const Match& match, MatchEnd end) override
    {
        // The end is logged as its number in MatchEnd, so reordering that enum changes the
        // expected text below.
        events.push_back("end " + std::to_string(static_cast<int>(end)) + " at turn "
            + std::to_string(match.turn));
    }
};

TEST(PlayMatch, APersonIsAskedAgainAndTheObserverSeesTheEnd)
{
    // A person who first answers nothing, then takes the first free letter, and leaves for the
    // menu at turn 2.
    struct Person final : Player {
        int asked = 0;
        Answer choose(const Match& match, Side, bool, MatchObserver&) override
        {
            // Odd calls answer nothing and even calls give the real answer, so each decision takes
            // two calls, the one to leave included.
            if (++asked % 2 == 1)
                return {Answer::Kind::Again};
            if (match.turn == 2)
                return {Answer::Kind::Menu};
            // With zeros as its only draws, randomFreeLetter picks the first free letter: A, then
            // B.
            return Answer::take(letterIndex(randomFreeLetter(match, zero)));
        }
        // This is what makes playMatch ask again after an empty answer instead of throwing.
        bool isPerson() const override { return true; }
        ScriptedRandom zero {std::vector<int>(26, 0)};
    };
    Person person;
    struct Next final : Player {
        Answer choose(const Match& match, Side, bool, MatchObserver&) override
        {
            // Searching down from Z keeps this side clear of the person's letters, which come from
            // the other end of the alphabet.
            for (int i = kLetters - 1; i >= 0; --i)
                if (match.isFree(i))
                    return Answer::take(i);
            return {};
        }
    } last;
    Match match = randomMatch(4);
    Log log;
    EXPECT_EQ(playMatch(match, person, last, log), MatchEnd::Menu);
    // Two letters each bring the match to turn 2, where the person leaves. The empty answers leave
    // no trace in the log, and leaving for the menu is still reported as an end.
    EXPECT_EQ(log.events,
        (std::vector<std::string> {
            "player A", "computer Z", "player B", "computer Y", "end 1 at turn 2"}));
    // Three decisions, A, B and the menu, at two calls each.
    EXPECT_EQ(person.asked, 6);
}

} // namespace
} // namespace travolinde
