// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/deal_code.h"
#include "engine/match_driver.h"
#include "engine/play_match.h"
#include "engine/random_letter_player.h"
#include "platform/seeds.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace travolinde;

namespace {

// A deal whose legs can be worked out by hand: A at the corner, B a 3-4-5 triangle away, C
// one step along the diagonal, every other letter along the bottom row.
LetterCells handCells()
{
    LetterCells cells {};
    cells[0] = {0, 0};
    cells[1] = {3, 4};
    cells[2] = {1, 1};
    for (int i = 3; i < kLetters; ++i)
        cells[static_cast<std::size_t>(i)] = {24, i};
    return cells;
}

MatchDriver handDriver(Seats seats, Side opener = Side::Player)
{
    return MatchDriver(matchOn(handCells(), 1, opener), seats, DealCode {77});
}

const Seats kSolo {Seat::Person, Seat::Computer};
const Seats kTwo {Seat::Person, Seat::Person};

nlohmann::json stateOf(const MatchDriver& driver)
{
    return nlohmann::json::parse(driver.stateJson());
}

TEST(MatchDriver, AFreshDealAsksTheOpenerForAStartLetterThatCostsNothing)
{
    const MatchDriver driver = handDriver(kSolo, Side::Computer);
    const nlohmann::json state = stateOf(driver);
    EXPECT_EQ(state["next"], (nlohmann::json {{"side", "computer"}, {"opening", true}}));
    EXPECT_EQ(state["order"], "");
    EXPECT_EQ(state["code"], 77);
    EXPECT_EQ(state["codeText"], "25");
    EXPECT_TRUE(state["result"].is_null());
    EXPECT_TRUE(state["last"].is_null());
    EXPECT_EQ(state["seats"], (nlohmann::json {{"player", "person"}, {"computer", "computer"}}));
    ASSERT_EQ(state["free"].size(), 26u);
    for (const auto& metres : state["free"])
        EXPECT_EQ(metres, 0);
    EXPECT_EQ(state["letters"][1], (nlohmann::json {3, 4, 1}));
}

// What every free letter would cost is the leg from the mover's own last letter, worked out
// by hand on the deal above, whichever side moves.
TEST(MatchDriver, EachFreeLetterCostsTheLegFromTheMoversLastLetter)
{
    MatchDriver driver = handDriver(kTwo);
    ASSERT_TRUE(driver.takeWritten(Seat::Person, 'A'));
    // The other side's start letter is free of charge too, wherever the first one stands.
    for (const auto& metres : driver.freeMetres()) {
        if (metres) {
            EXPECT_EQ(*metres, 0);
        }
    }
    const Outcome b = driver.takeWritten(Seat::Person, 'B');
    EXPECT_EQ(b.side, Side::Computer);
    EXPECT_EQ(b.metres, 0);

    // The player stands on A (0, 0): C is sqrt 2 away, D (24, 3) sqrt 585, Z (24, 25) sqrt 1201.
    auto metres = driver.freeMetres();
    EXPECT_FALSE(metres[0]);
    EXPECT_FALSE(metres[1]);
    EXPECT_EQ(metres[2], 1);
    EXPECT_EQ(metres[3], 24);
    EXPECT_EQ(metres[25], 34);
    const Outcome c = driver.takeWritten(Seat::Person, 'C');
    EXPECT_EQ(c.metres, 1);
    EXPECT_EQ(driver.total(Side::Player), 1);

    // Now the computer's side, from B (3, 4): D is sqrt(441 + 1) away, E sqrt 441.
    metres = driver.freeMetres();
    EXPECT_FALSE(metres[2]);
    EXPECT_EQ(metres[3], 21);
    EXPECT_EQ(metres[4], 21);
    EXPECT_EQ(metres[9], 21); // J (24, 9): sqrt(441 + 25) = 21.6
    EXPECT_EQ(metres[10], 21); // K (24, 10): sqrt(441 + 36) = 21.8, just short of 22
    EXPECT_EQ(metres[11], 22); // L (24, 11): sqrt(441 + 49) = 22.1
    const nlohmann::json state = stateOf(driver);
    EXPECT_EQ(state["order"], "ABC");
    EXPECT_EQ(state["free"][3], 21);
    EXPECT_TRUE(state["free"][2].is_null());
    EXPECT_EQ(state["last"], (nlohmann::json {{"side", "player"}, {"letter", "C"}, {"metres", 1}}));
    EXPECT_EQ(state["player"], (nlohmann::json {{"total", 1}, {"path", "AC"}}));
}

TEST(MatchDriver, AWholeMatchEndsWithItsResultAndNoLetterLeftToPrice)
{
    MatchDriver driver = handDriver(kTwo);
    ASSERT_TRUE(driver.resume("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_TRUE(driver.ended());
    // The player's path A C E G ... Y: 1 for A-C, then C (1, 1) to E (24, 4): sqrt(529 + 9)
    // = 23, then 2 metres a leg along the bottom row, ten legs.
    EXPECT_EQ(driver.total(Side::Player), 1 + 23 + 20);
    // The computer's B D F ... Z: B (3, 4) to D (24, 3) is sqrt 442, 21, then eleven legs of
    // 2: one metre less, and the match.
    EXPECT_EQ(driver.total(Side::Computer), 21 + 22);
    EXPECT_EQ(driver.result(), Result::ComputerWins);
    for (const auto& metres : driver.freeMetres())
        EXPECT_FALSE(metres);
    const nlohmann::json state = stateOf(driver);
    EXPECT_EQ(state["result"], "computer");
    EXPECT_TRUE(state["next"].is_null());
    EXPECT_EQ(state["turn"], 13);
}

// An event in a wrong state: answered with its reason, and the match exactly as it was.
TEST(MatchDriver, EventsInAWrongStateAreRefusedAndChangeNothing)
{
    using Event = std::function<Outcome(MatchDriver&)>;
    const auto person = [](char letter, std::optional<Side> side = std::nullopt) {
        return Event([=](MatchDriver& d) { return d.takeWritten(Seat::Person, letter, side); });
    };
    const auto computer = [](int letter) {
        return Event([=](MatchDriver& d) { return d.take(Seat::Computer, letter); });
    };
    const auto server = [](char letter) {
        return Event([=](MatchDriver& d) { return d.takeWritten(Seat::Server, letter); });
    };
    const auto resume = [](std::string letters) {
        return Event([=](MatchDriver& d) { return d.resume(letters); });
    };
    const auto dealt = [](Seats seats, std::string letters) {
        MatchDriver driver = handDriver(seats);
        EXPECT_TRUE(driver.resume(letters)) << letters;
        return driver;
    };
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Case {
        const char* what;
        MatchDriver driver;
        Event event;
        Verdict verdict;
    };
    const Case cases[] = {
        {"a letter before any deal", MatchDriver(), person('A'), Verdict::NoMatch},
        {"a resume before any deal", MatchDriver(), resume("A"), Verdict::NoMatch},
        {"the person on the computer's turn", dealt(kSolo, "A"), person('B'), Verdict::NotYourTurn},
        {"the computer on the person's turn", dealt(kSolo, "AB"), computer(2),
            Verdict::NotYourTurn},
        {"the server in a match it has no seat in", dealt(kSolo, ""), server('A'),
            Verdict::NotYourTurn},
        {"a person naming the side not to move", dealt(kTwo, "A"), person('B', Side::Player),
            Verdict::NotYourTurn},
        {"a letter already taken", dealt(kTwo, "ABC"), person('B'), Verdict::AlreadyUsed},
        {"the mover's own last letter", dealt(kTwo, "ABC"), person('A'), Verdict::AlreadyUsed},
        {"lower case", dealt(kTwo, "AB"), person('c'), Verdict::NotALetter},
        {"the character after Z", dealt(kTwo, "AB"), person('['), Verdict::NotALetter},
        {"the character before A", dealt(kTwo, "AB"), person('@'), Verdict::NotALetter},
        {"a letter number past Z", dealt(kSolo, "A"), computer(kLetters), Verdict::NotALetter},
        {"a negative letter number", dealt(kSolo, "A"), computer(-1), Verdict::NotALetter},
        {"a letter after the end", dealt(kTwo, all), person('A'), Verdict::MatchOver},
        {"the computer after the end", dealt(kSolo, all), computer(0), Verdict::MatchOver},
        {"a resume past the end", dealt(kTwo, all), resume(all + "A"), Verdict::NoReplay},
        {"a resume that forgets a letter", dealt(kTwo, "ABC"), resume("AB"), Verdict::NoReplay},
        {"a resume that changes a letter", dealt(kTwo, "ABC"), resume("ABDE"), Verdict::NoReplay},
        {"a resume that takes a letter twice", dealt(kTwo, "AB"), resume("ABCDEC"),
            Verdict::NoReplay},
        {"a resume in lower case", dealt(kTwo, ""), resume("ABcd"), Verdict::NoReplay},
        {"a resume with a stray character", dealt(kTwo, "A"), resume("AB CD"), Verdict::NoReplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchDriver driver = c.driver;
        const std::string before = driver.stateJson();
        const Outcome outcome = c.event(driver);
        EXPECT_EQ(outcome.verdict, c.verdict) << verdictName(outcome.verdict);
        EXPECT_FALSE(outcome.taken());
        EXPECT_EQ(outcome.played, 0);
        EXPECT_EQ(driver.stateJson(), before);
        EXPECT_EQ(driver.match().position, c.driver.match().position);
        EXPECT_EQ(driver.match().player().path, c.driver.match().player().path);
        EXPECT_EQ(driver.match().computer().path, c.driver.match().computer().path);
        EXPECT_EQ(driver.order(), c.driver.order());
    }
}

// Each seat's own letters are taken, and only at that seat's turn: the server's in a match
// through the server, a side named by the lobby when it is the one to move.
TEST(MatchDriver, EverySeatTakesItsOwnSidesLetters)
{
    MatchDriver solo = handDriver(kSolo, Side::Computer);
    EXPECT_TRUE(solo.take(Seat::Computer, 1));
    EXPECT_TRUE(solo.takeWritten(Seat::Person, 'A'));
    EXPECT_TRUE(solo.take(Seat::Computer, 2, Side::Computer));
    EXPECT_EQ(solo.order(), "BAC");

    MatchDriver remote = handDriver({Seat::Server, Seat::Server});
    EXPECT_EQ(remote.takeWritten(Seat::Person, 'A').verdict, Verdict::NotYourTurn);
    EXPECT_TRUE(remote.takeWritten(Seat::Server, 'A'));
    EXPECT_TRUE(remote.takeWritten(Seat::Server, 'B', Side::Computer));
    EXPECT_EQ(remote.order(), "AB");
    EXPECT_EQ(stateOf(remote)["seats"]["player"], "server");
}

TEST(MatchDriver, AResumeCatchesUpToTheSameMatchAsItsLettersOneByOne)
{
    const std::string letters = "QAZWSXEDCRFVTGBYHNUJMIKOLP";
    for (std::size_t cut : {std::size_t {0}, std::size_t {1}, std::size_t {7}, letters.size()}) {
        SCOPED_TRACE("taken before the resume: " + std::to_string(cut));
        MatchDriver oneByOne = handDriver(kTwo);
        for (const char letter : letters)
            ASSERT_TRUE(oneByOne.takeWritten(Seat::Person, letter)) << letter;
        MatchDriver resumed = handDriver(kTwo);
        ASSERT_TRUE(resumed.resume(letters.substr(0, cut)));
        const Outcome outcome = resumed.resume(letters);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome.played, static_cast<int>(letters.size() - cut));
        EXPECT_EQ(resumed.stateJson(), oneByOne.stateJson());
        EXPECT_EQ(resumed.match().player().path, oneByOne.match().player().path);
        EXPECT_EQ(resumed.total(Side::Computer), oneByOne.total(Side::Computer));
    }
}

// The turn loop through the driver: the order it keeps is the order the observer saw.
TEST(MatchDriver, PlayMatchLeavesTheMatchAsItsLettersInOrder)
{
    struct Seen final : MatchObserver {
        std::string letters;
        void letterTaken(const Match&, Side, int letter) override
        {
            letters += upperLetter(letter);
        }
    } seen;
    SeededRandom one(5);
    SeededRandom two(6);
    RandomLetterPlayer player(one);
    RandomLetterPlayer computer(two);
    Match match = matchOn(handCells(), 1, Side::Computer);
    ASSERT_EQ(playMatch(match, player, computer, seen), MatchEnd::Finished);
    EXPECT_EQ(lettersInOrder(match), seen.letters);
    MatchDriver replayed = handDriver(kTwo, Side::Computer);
    ASSERT_TRUE(replayed.resume(seen.letters));
    EXPECT_EQ(replayed.match().position, match.position);
    EXPECT_EQ(replayed.total(Side::Player), match.player().total);
    EXPECT_EQ(replayed.total(Side::Computer), match.computer().total);
}

// The seeds the page has dealt its codes from, and shared them with: the same boards must
// come from the same codes, links and boards of the day kept from before included.
TEST(DealCode, EachCodeDealsTheBoardItAlwaysHas)
{
    struct Case {
        DealCode code;
        const char* text;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {0, "0", 0x238275bc38fcbe91ULL},
        {1, "1", 0xb18a02f46d8d86c3ULL},
        {35, "Z", 0x6f245c55b2b2a484ULL},
        {36, "10", 0x71ace1bbfdf1204dULL},
        {20270105, "C2GIH", 0x17ad3cc95b1f1bc5ULL},
        {4294967295U, "1Z141Z3", 0xd911977298aea4efULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(codeSeed(c.code), c.seed);
        EXPECT_EQ(codeText(c.code), c.text);
        EXPECT_EQ(parseCode(c.text), c.code);
    }
    // The arena's first board of a run seeded with the code.
    EXPECT_EQ(codeSeed(20270105), matchSeed(20270105, 0, 0));
}

TEST(DealCode, OnlyShortBaseThirtySixNumbersBelowTwoToTheThirtyTwoAreCodes)
{
    EXPECT_EQ(parseCode(" abc "), DealCode {13368});
    EXPECT_EQ(parseCode("ZZZZZZ"), DealCode {2176782335U});
    EXPECT_EQ(parseCode("0000001"), DealCode {1});
    for (const char* text : {"", "   ", "1Z141Z4", "ZZZZZZZ", "12345678", "a-b", "+1", "1.5", "é"})
        EXPECT_EQ(parseCode(text), std::nullopt) << text;
}

TEST(DealCode, TheBoardOfTheDayIsTheDatesDigits)
{
    EXPECT_EQ(dayCode("2027-01-05"), DealCode {20270105});
    EXPECT_EQ(dayCode("1999-12-31"), DealCode {19991231});
    for (const char* text : {"2027-1-5", "2027/01/05", "20270105", "2027-13-01", "2027-00-10",
             "2027-01-00", "2027-01-32", "2027-01-05 ", "year-01-05", ""})
        EXPECT_EQ(dayCode(text), std::nullopt) << text;
}

} // namespace
