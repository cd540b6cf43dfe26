// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/nearest_letter.h"
#include "ai/openings.h"
#include "app/analysis_screen.h"
#include "app/game_screen.h"
#include "app/human_player.h"
#include "app/program.h"
#include "app/text_screens.h"
#include "app/who_starts.h"
#include "engine/play_match.h"
#include "engine/rules.h"
#include "levels/level_table.h"
#include "levels/maestro_player.h"
#include "platform/console.h"
#include "test_files.h"
#include "test_support.h"
#include "web/web_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace travolinde {
namespace {

constexpr std::size_t kSmallTable = std::size_t {4} << 20;

// The person of these matches: the free letter nearest its last one, a start letter by the
// count of free letters. The same rule for the page's game and the program's.
char personChoice(const Match& match)
{
    // Depends on the match alone, with no state kept between calls, which is what lets two
    // separately run matches get the same answers. A letter must still be free: the count is a
    // divisor and the nearest letter is dereferenced.
    const SidePlay& own = match.player();
    if (match.position.opening()) {
        // With 26 letters free k is 13, so the fourteenth free letter is returned, which is N. The
        // remainder stays below the count, so the loop finds its letter before running out.
        int k = 13 % match.position.freeCount();
        // The test for a free letter comes first, so k goes down only on free letters and used
        // ones are skipped without being counted.
        for (int i = 0; i < kLetters; ++i)
            if (match.isFree(i) && k-- == 0)
                return upperLetter(i);
    }
    return letterAt(match, *nearestAvailableLetter(match, {own.row, own.col}));
}

// The person's answers to the whole program, made as the program asks: the intro's key, the
// level, who starts, then each letter by the person's rule from the match the watcher saw
// last; end of input once the match is over, which ends the program.
class TerminalPerson final : public std::streambuf, public MatchObserver {
public:
    TerminalPerson(int level, OpenerChoice choice)
        : answers_ {"", std::to_string(level), std::to_string(static_cast<int>(choice))}
    {
        // Before the first letter every letter is free: any deal gives the person's choice.
        SeededRandom any(0);
        seen_ = dealMatch(any, level, Side::Player);
    }
    void letterTaken(const Match& match, Side, int) override { seen_ = match; }
    void matchEnded(const Match& match, MatchEnd end) override
    {
        seen_ = match;
        ended_ = end;
    }
    const Match& match() const { return seen_; }
    std::optional<MatchEnd> ended() const { return ended_; }

protected:
    int_type underflow() override
    {
        if (ended_)
            return traits_type::eof();
        if (next_ < answers_.size())
            line_ = answers_[next_++] + "\n";
        else
            line_ = std::string(1, personChoice(seen_)) + "\n";
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(line_[0]);
    }

private:
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
    std::string line_;
    Match seen_;
    std::optional<MatchEnd> ended_;
};

// MAESTRO on both sides stops its searches after this many nodes: the same letters however
// loaded the machine.
constexpr std::uint64_t kMaestroNodes = 1 << 11;

// The terminal's match for the same seed: the whole program on a pipe, drawing from a generator
// of that seed, the computer made as the page makes it (one thread, the page's table).
Match terminalMatch(int level, OpenerChoice choice, std::uint64_t seed)
{
    TerminalPerson person(level, choice);
    std::istream in(&person);
    std::ostringstream out;
    Console console {&in, &out, false, false};
    SeededRandom random(seed);
    SessionOptions session;
    session.topLevel = kMaestroLevel;
    session.watcher = &person;
    session.players.searchThreads = 1;
    session.players.searchNodes = kMaestroNodes;
    session.players.tableBytes = kSmallTable;
    runProgram(console, random, session);
    const std::string shown = out.str();
    EXPECT_EQ(person.ended(), MatchEnd::Finished)
        << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 400));
    return person.match();
}

// The page's match: the person's letters handed in one by one, the computer asked between.
Match pageMatch(WebGame& game, int level, OpenerChoice choice, std::uint64_t seed)
{
    game.start(level, choice, seed);
    while (!game.finished()) {
        if (game.computerToMove()) {
            EXPECT_NE(game.computerLetter(), ' ');
        } else {
            EXPECT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
        }
    }
    return game.match();
}

void playToTheEnd(WebGame& game)
{
    while (!game.finished()) {
        if (game.computerToMove()) {
            ASSERT_NE(game.computerLetter(), ' ');
        } else {
            ASSERT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
        }
    }
}

TEST(WebGame, ChoosesAsTheTerminalForEverySeedAndLevel)
{
    WebGame game(kSmallTable);
    game.setMaestroNodes(kMaestroNodes);
    const int seeds = testing::checkCount(6, 60);
    for (int level = 1; level <= kMaestroLevel; ++level)
        for (int k = 0; k < seeds; ++k) {
            const auto choice = static_cast<OpenerChoice>(k % 3 + 1);
            const std::uint64_t seed = 1000003ULL * static_cast<std::uint64_t>(k + 1) + level;
            const Match expected = terminalMatch(level, choice, seed);
            const Match got = pageMatch(game, level, choice, seed);
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            EXPECT_EQ(got.opener, expected.opener);
            EXPECT_EQ(letterCells(got), letterCells(expected));
            EXPECT_EQ(got.player().path, expected.player().path);
            EXPECT_EQ(got.computer().path, expected.computer().path);
            EXPECT_EQ(got.player().total, expected.player().total);
            EXPECT_EQ(got.computer().total, expected.computer().total);
        }
}

TEST(WebGame, WrongInputChangesNothing)
{
    WebGame game(kSmallTable);
    EXPECT_EQ(game.personLetter('A'), Verdict::NoMatch);
    EXPECT_EQ(game.computerLetter(), ' ');

    game.start(1, OpenerChoice::Player, 7);
    const auto unchanged = [&](const Match& before) {
        return game.match().position == before.position
            && game.match().player().path == before.player().path
            && game.match().computer().path == before.computer().path
            && game.match().turn == before.turn;
    };
    Match before = game.match();
    EXPECT_EQ(game.computerLetter(), ' '); // the person opens
    EXPECT_TRUE(unchanged(before));
    for (const char typed : {'5', ' ', '@', '[', '\0', '\n', '`', '{'}) {
        EXPECT_EQ(game.personLetter(typed), Verdict::NotALetter) << int {typed};
        EXPECT_TRUE(unchanged(before));
    }
    // A lower-case key stands for its capital.
    EXPECT_EQ(game.personLetter('q'), Verdict::Taken);
    EXPECT_EQ(game.match().player().path[0], 'Q');
    before = game.match();
    EXPECT_EQ(game.personLetter('B'), Verdict::NotYourTurn); // the computer's turn
    EXPECT_TRUE(unchanged(before));
    const char answer = game.computerLetter();
    ASSERT_NE(answer, ' ');
    before = game.match();
    EXPECT_EQ(game.personLetter('Q'), Verdict::AlreadyUsed);
    EXPECT_EQ(game.personLetter(answer), Verdict::AlreadyUsed);
    EXPECT_EQ(game.personLetter(static_cast<char>(answer - 'A' + 'a')), Verdict::AlreadyUsed);
    EXPECT_TRUE(unchanged(before));

    playToTheEnd(game);
    before = game.match();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        EXPECT_EQ(game.personLetter(letter), Verdict::MatchOver);
    EXPECT_EQ(game.computerLetter(), ' ');
    EXPECT_TRUE(unchanged(before));
    EXPECT_NE(game.record().result, std::nullopt);
}

TEST(WebGame, RecordAndStateOfAMatchSoFar)
{
    WebGame game(kSmallTable);
    game.start(2, OpenerChoice::Computer, 99);
    ASSERT_TRUE(game.computerToMove());
    EXPECT_EQ(game.stateJson().find("\"next\":{\"side\":\"computer\",\"opening\":true}")
            != std::string::npos,
        true)
        << game.stateJson();
    const char first = game.computerLetter();
    ASSERT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
    const MatchRecord record = game.record();
    EXPECT_EQ(record.result, std::nullopt);
    EXPECT_EQ(record.letters.size(), 2u);
    EXPECT_EQ(record.letters[0], first);
    const std::string state = game.stateJson();
    EXPECT_NE(state.find("\"turn\":1"), std::string::npos) << state;
    // Letter `first` is taken: its entry ends in 0.
    const Cell cell = letterCell(game.match(), letterIndex(first));
    std::string entry = "[";
    entry += std::to_string(cell.row);
    entry += ",";
    entry += std::to_string(cell.col);
    entry += ",0]";
    EXPECT_NE(state.find(entry), std::string::npos) << state;
}

// A deal made by the server: the page replays both people's letters on it, and refuses cells
// that are no deal rather than play on them.
TEST(WebGame, TwoPeopleOnADealMadeElsewhere)
{
    WebGame dealer(kSmallTable);
    dealer.start(1, OpenerChoice::Player, 5);
    const LetterCells cells = letterCells(dealer.match());

    WebGame game(kSmallTable);
    ASSERT_TRUE(game.startOn(cells, Side::Computer));
    EXPECT_EQ(letterCells(game.match()), cells);
    EXPECT_FALSE(
        game.computerToMove() && game.computerLetter() != ' '); // nobody chooses for a side
    for (const char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        ASSERT_EQ(game.serverLetter(letter), Verdict::Taken) << letter;
    EXPECT_TRUE(game.finished());
    const MatchRecord record = game.record();
    EXPECT_EQ(record.opener, Side::Computer);
    EXPECT_EQ(record.letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(record.opponent, "person");

    struct Bad {
        const char* why;
        int index;
        Cell cell;
    };
    for (const Bad& bad :
        {Bad {"the same cell twice", 7, cells[3]}, Bad {"a row off the board", 0, {kRows, 0}},
            Bad {"a column off the board", 25, {0, kCols}}, Bad {"a negative row", 12, {-1, 5}}}) {
        LetterCells wrong = cells;
        wrong[static_cast<std::size_t>(bad.index)] = bad.cell;
        EXPECT_FALSE(game.startOn(wrong, Side::Player)) << bad.why;
        EXPECT_FALSE(game.begun()) << bad.why;
    }
}

TEST(WebGame, MaestroThinksInShortSlicesOnlyWhileThePersonChooses)
{
    WebGame game(kSmallTable);
    game.start(1, OpenerChoice::Player, 3);
    EXPECT_FALSE(game.thinkAhead(std::chrono::milliseconds(20))); // not MAESTRO

    game.start(kMaestroLevel, OpenerChoice::Player, 3);
    // Nothing is in reach while the person opens the match.
    EXPECT_FALSE(game.thinkAhead(std::chrono::milliseconds(20)));
    ASSERT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
    EXPECT_FALSE(game.thinkAhead(std::chrono::milliseconds(20))); // MAESTRO's turn
    ASSERT_NE(game.computerLetter(), ' ');
    ASSERT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
    ASSERT_NE(game.computerLetter(), ' ');
    // Turn 1, the person to choose among 22 letters: work enough for many slices, and the
    // match as it was before the thinking, letter for letter.
    const Match before = game.match();
    for (int k = 0; k < 5; ++k) {
        const auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(game.thinkAhead(std::chrono::milliseconds(30)));
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    }
    EXPECT_EQ(game.match().position, before.position);
    EXPECT_EQ(game.match().player().path, before.player().path);
    EXPECT_EQ(game.match().computer().path, before.computer().path);
    EXPECT_EQ(game.match().player().total, before.player().total);
    EXPECT_EQ(game.match().computer().total, before.computer().total);
    EXPECT_EQ(game.match().turn, before.turn);
    // Read on its own: free is every letter on neither path.
    for (int i = 0; i < kLetters; ++i) {
        const char letter = upperLetter(i);
        const auto& mine = before.player().path;
        const auto& theirs = before.computer().path;
        const bool taken = std::find(mine.begin(), mine.end(), letter) != mine.end()
            || std::find(theirs.begin(), theirs.end(), letter) != theirs.end();
        EXPECT_EQ(game.match().isFree(i), !taken) << letter;
    }
    playToTheEnd(game);
    EXPECT_FALSE(game.thinkAhead(std::chrono::milliseconds(20)));
}

// The least distance from each free letter to another free one: how near a start letter lies
// to the rest, read off the board's cells as a straight count of moves.
int nearestOther(const Match& match, int letter)
{
    int nearest = 1000;
    for (int other = 0; other < kLetters; ++other)
        if (other != letter && match.isFree(other))
            nearest = std::min(nearest, match.position.leg(letter, other));
    return nearest;
}

TEST(WebGame, WhileThePersonChoosesAStartLetterMaestroThinksOfEachAnswerOnceUsualOpeningsFirst)
{
    WebGame game(kSmallTable);
    for (const std::uint64_t seed : {3ULL, 41ULL}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        game.start(kMaestroLevel, OpenerChoice::Computer, seed);
        ASSERT_NE(game.computerLetter(), ' '); // MAESTRO opens at once
        const Match match = game.match();
        ASSERT_TRUE(match.position.opening());
        ASSERT_NE(game.maestro(), nullptr);

        // What the person is likely to take, as the usual openings of the levels take it:
        // the frame's letter, the fullest quarter's, the centre's, then the letters with the
        // nearest neighbour.
        std::vector<int> usual;
        for (const char letter : {openFrame(match), openQuadrant(match), openCentre(match)})
            if (std::find(usual.begin(), usual.end(), letterIndex(letter)) == usual.end())
                usual.push_back(letterIndex(letter));

        // Think in short slices until there is nothing left; note which position each slice
        // searched.
        std::vector<Position> searched;
        int slices = 0;
        bool more = true;
        while (more && slices < 2000) {
            const MaestroPlayer& maestro = *game.maestro();
            const std::size_t next = maestro.slicePlan().empty() ? 1 : maestro.sliceNext();
            more = game.thinkAhead(std::chrono::milliseconds(1));
            ++slices;
            ASSERT_LT(next, maestro.slicePlan().size());
            if (searched.empty() || !(searched.back() == maestro.slicePlan()[next]))
                searched.push_back(maestro.slicePlan()[next]);
        }
        ASSERT_FALSE(more) << "still thinking after " << slices << " slices";
        // Nothing thought again, however often the page asks: it asks after each refused key.
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(game.thinkAhead(std::chrono::milliseconds(1))) << "ask " << k;

        // The person's own choice is not searched: at 25 free letters it would take all the
        // person's time. The answers come at once, the usual ones first, each once.
        ASSERT_EQ(searched.size(), static_cast<std::size_t>(match.position.freeCount()));
        for (std::size_t k = 0; k < usual.size(); ++k)
            EXPECT_EQ(searched[k], match.position.after(usual[k])) << "answer " << k;
        std::vector<bool> seen(kLetters, false);
        int previousDistance = 0;
        for (std::size_t k = 0; k < searched.size(); ++k) {
            int answer = -1;
            for (int i = 0; i < kLetters; ++i)
                if (match.isFree(i) && searched[k] == match.position.after(i))
                    answer = i;
            ASSERT_GE(answer, 0) << "slice list entry " << k << " is no answer of the person";
            EXPECT_FALSE(seen[answer]) << upperLetter(answer) << " thought about twice";
            seen[answer] = true;
            if (k >= usual.size()) {
                // Past the usual openings, the nearer a letter's neighbour the sooner.
                EXPECT_GE(nearestOther(match, answer), previousDistance) << upperLetter(answer);
                previousDistance = nearestOther(match, answer);
            }
        }
        // The match is as MAESTRO left it, and the person's letter is taken as usual.
        EXPECT_EQ(game.match().position, match.position);
        EXPECT_EQ(game.personLetter(upperLetter(usual[0])), Verdict::Taken);
        EXPECT_NE(game.computerLetter(), ' ');
    }
}

TEST(WebGame, AnalysisOfAMatchUnderWayLeavesTheComputerToAnswer)
{
    for (const int level : {1, 5, kMaestroLevel}) {
        SCOPED_TRACE("level " + std::to_string(level));
        WebGame game(kSmallTable);
        game.start(level, OpenerChoice::Player, 17);
        ASSERT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
        ASSERT_NE(game.computerLetter(), ' ');
        ASSERT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
        WeighingLimits limits;
        limits.budget = std::chrono::milliseconds(50);
        limits.startBudget = std::chrono::milliseconds(50);
        const MatchAnalysis analysis = game.analyse(kSmallTable, limits);
        EXPECT_FALSE(analysis.moves.empty());
        EXPECT_LE(analysis.moves.size(), 3u); // no more than the letters taken
        ASSERT_TRUE(game.computerToMove());
        const char answer = game.computerLetter();
        ASSERT_NE(answer, ' ');
        EXPECT_FALSE(game.match().isFree(letterIndex(answer)));
        playToTheEnd(game);
        EXPECT_TRUE(game.finished());
        // Over, the analysis may take MAESTRO's room: the computer is asked nothing more.
        game.analyse(kSmallTable, limits);
        EXPECT_EQ(game.computerLetter(), ' ');
    }
}

// A match under way, `letters` taken by the person's rule and the computer; its letters in
// order.
std::string playSome(WebGame& game, std::size_t letters)
{
    while (!game.finished() && game.driver().order().size() < letters) {
        if (game.computerToMove()) {
            EXPECT_NE(game.computerLetter(), ' ');
        } else {
            EXPECT_EQ(game.personLetter(personChoice(game.match())), Verdict::Taken);
        }
    }
    return game.driver().order();
}

// A reload brings a match back from its code and its letters: the same state, and the level
// plays on as it would have, its own draws and memory in step.
TEST(WebGame, AResumeBringsBackTheSameMatchAndTheLevelPlaysOnAlike)
{
    for (int level = 1; level <= kMaestroLevel; ++level)
        for (const std::size_t cut : {std::size_t {0}, std::size_t {5}, std::size_t {12}}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", letters " + std::to_string(cut));
            WebGame played(kSmallTable);
            played.setMaestroNodes(kMaestroNodes);
            played.startCode(level, OpenerChoice::Computer, 4242 + level);
            const std::string letters = playSome(played, cut);
            WebGame resumed(kSmallTable);
            resumed.setMaestroNodes(kMaestroNodes);
            resumed.startCode(level, OpenerChoice::Computer, 4242 + level);
            ASSERT_EQ(resumed.resume(letters), Verdict::Taken);
            EXPECT_EQ(resumed.stateJson(), played.stateJson());
            if (level == kMaestroLevel)
                continue; // its letters come from searches that the resume does not repeat
            playSome(played, kLetters);
            playSome(resumed, kLetters);
            EXPECT_EQ(resumed.driver().order(), played.driver().order());
        }
}

TEST(WebGame, AResumeThatDoesNotReplayLeavesTheMatchAsItWas)
{
    WebGame reference(kSmallTable);
    reference.startCode(3, OpenerChoice::Player, 99);
    const std::string letters = playSome(reference, 8);
    ASSERT_EQ(letters.size(), 8u);
    // A letter of the computer that it would not take, a letter twice, a stray character.
    std::string notItsOwn = letters;
    for (char other = 'A'; other <= 'Z'; ++other)
        if (letters.find(other) == std::string::npos) {
            notItsOwn[5] = other;
            break;
        }
    const std::string twice = letters + letters[2];
    for (const std::string& wrong : {notItsOwn, twice, letters.substr(0, 4) + "?"}) {
        SCOPED_TRACE(wrong);
        WebGame game(kSmallTable);
        game.startCode(3, OpenerChoice::Player, 99);
        ASSERT_EQ(game.resume(letters.substr(0, 3)), Verdict::Taken);
        const std::string before = game.stateJson();
        EXPECT_EQ(game.resume(wrong), Verdict::NoReplay);
        EXPECT_EQ(game.stateJson(), before);
        // The computer's memory is where it was too: the match goes on as the reference did.
        ASSERT_EQ(game.resume(letters), Verdict::Taken);
        playSome(game, kLetters);
        WebGame whole(kSmallTable);
        whole.startCode(3, OpenerChoice::Player, 99);
        ASSERT_EQ(whole.resume(letters), Verdict::Taken);
        playSome(whole, kLetters);
        EXPECT_EQ(game.driver().order(), whole.driver().order());
    }
    // Two people on one screen and MAESTRO take the letters as given, all or none.
    for (const int level : {1, kMaestroLevel}) {
        WebGame game(kSmallTable);
        game.startCode(level, OpenerChoice::Player, 99, level == 1);
        ASSERT_EQ(game.resume("ABC"), Verdict::Taken);
        const std::string before = game.stateJson();
        EXPECT_EQ(game.resume("ABCDEB"), Verdict::NoReplay);
        EXPECT_EQ(game.resume("ABD"), Verdict::NoReplay);
        EXPECT_EQ(game.stateJson(), before);
    }
    WebGame none(kSmallTable);
    EXPECT_EQ(none.resume("A"), Verdict::NoMatch);
}

// Two people on one screen: a person's letter for either side, no computer asked.
TEST(WebGame, TwoPeopleOnOneScreenTakeTurnsAsPeople)
{
    WebGame game(kSmallTable);
    game.startCode(1, OpenerChoice::Computer, 5, true);
    EXPECT_FALSE(game.computerToMove());
    EXPECT_EQ(game.computerLetter(), ' ');
    for (const char letter : std::string("ZYXWVUTSRQPONMLKJIHGFEDCBA"))
        ASSERT_EQ(game.personLetter(letter), Verdict::Taken) << letter;
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.record().letters, "ZYXWVUTSRQPONMLKJIHGFEDCBA");
    EXPECT_NE(game.stateJson().find("\"seats\":{\"player\":\"person\",\"computer\":\"person\"}"),
        std::string::npos);
}

// The whole metres of a leg, read off the cells by counting: the largest whole number whose
// square does not pass the squared distance.
int countedMetres(Cell from, Cell to)
{
    const int squared
        = (from.row - to.row) * (from.row - to.row) + (from.col - to.col) * (from.col - to.col);
    int metres = 0;
    while ((metres + 1) * (metres + 1) <= squared)
        ++metres;
    return metres;
}

// What the page is sent after every letter: its code, the letters in order, the totals, and
// for every free letter the metres the side to move would add, the same as a count on the
// cells gives.
TEST(WebGame, TheStateAfterEveryLetterPricesEachFreeLetterForTheSideToMove)
{
    for (const OpenerChoice opener : {OpenerChoice::Player, OpenerChoice::Computer}) {
        WebGame game(kSmallTable);
        game.startCode(7, opener, 20270105);
        std::string order;
        std::array<std::optional<Cell>, 2> standing {};
        std::array<int, 2> totals {};
        for (;;) {
            const nlohmann::json state = nlohmann::json::parse(game.stateJson());
            ASSERT_EQ(state["code"], 20270105);
            ASSERT_EQ(state["codeText"], "C2GIH");
            ASSERT_EQ(state["order"], order);
            ASSERT_EQ(state["player"]["total"], totals[0]);
            ASSERT_EQ(state["computer"]["total"], totals[1]);
            if (game.finished()) {
                EXPECT_TRUE(state["next"].is_null());
                EXPECT_EQ(state["result"],
                    totals[0] < totals[1]       ? "player"
                        : totals[0] > totals[1] ? "computer"
                                                : "draw");
                break;
            }
            EXPECT_TRUE(state["result"].is_null());
            // The sides alternate from the opener.
            const bool opensNow = order.size() % 2 == 0;
            const Side mover
                = opensNow == (opener == OpenerChoice::Player) ? Side::Player : Side::Computer;
            ASSERT_EQ(state["next"]["side"], sideName(mover));
            const auto& from = standing[static_cast<std::size_t>(mover)];
            for (int i = 0; i < kLetters; ++i) {
                const Cell cell {state["letters"][i][0], state["letters"][i][1]};
                const bool taken = order.find(upperLetter(i)) != std::string::npos;
                if (taken) {
                    EXPECT_TRUE(state["free"][i].is_null()) << upperLetter(i);
                } else {
                    EXPECT_EQ(state["free"][i], from ? countedMetres(*from, cell) : 0)
                        << upperLetter(i);
                }
            }
            const char letter
                = game.computerToMove() ? game.computerLetter() : personChoice(game.match());
            if (mover == Side::Player) {
                ASSERT_EQ(game.personLetter(letter), Verdict::Taken);
            }
            const int i = letterIndex(letter);
            const Cell cell {state["letters"][i][0], state["letters"][i][1]};
            totals[static_cast<std::size_t>(mover)] += from ? countedMetres(*from, cell) : 0;
            standing[static_cast<std::size_t>(mover)] = cell;
            order += letter;
        }
    }
}

// The page shows the terminal's own words: each of these must be in its texts file as the
// terminal writes it.
using testing::jsonText;

std::string pageTexts()
{
    return testing::readFile(TRAVOLINDE_WEB_TEXTS);
}

std::string personTranscript(const std::string& answer, bool opening)
{
    // The first line end closes the answer and the second supplies an empty line, after which the
    // input is at its end.
    std::istringstream in(answer + "\n\n");
    std::ostringstream out;
    Console console {&in, &out};
    HumanPlayer person(console);
    SeededRandom random(5);
    Match match = dealMatch(random, 1, Side::Player);
    // Taking A and then B gives each side its first letter, so the person is asked for a next
    // letter and not for a start.
    if (!opening) {
        playLetter(match, 0);
        playLetter(match, 1);
    }
    // C is made used in both cases, so the answer C draws the message for a used letter even when
    // no letter has been played.
    testing::setFree(match, letterIndex('C'), false);
    MatchObserver nobody;
    // The chosen letter is dropped; only what was printed on the way matters.
    person.choose(match, Side::Player, opening, nobody);
    return out.str();
}

TEST(WebPageTexts, AreTheTerminalsOwn)
{
    const std::string texts = pageTexts();
    // An unreadable file comes back empty, so the test stops here with the path instead of failing
    // on each phrase.
    ASSERT_FALSE(texts.empty()) << TRAVOLINDE_WEB_TEXTS;
    const std::vector<std::string> help = helpScreens(kMaestroLevel, 0, 0);
    ASSERT_EQ(help.size(), 2u);
    // The line end and two spaces are part of the searched text, so the file's layout around the
    // help entry must match as well as its words.
    std::string helpEntry = "\"help\": [\n  ";
    helpEntry += jsonText(help[0]);
    helpEntry += ",\n  ";
    helpEntry += jsonText(help[1]);
    EXPECT_NE(texts.find(helpEntry), std::string::npos);
    EXPECT_NE(texts.find("\"information\": " + jsonText(informationScreen())), std::string::npos);
    EXPECT_NE(texts.find("\"whoStarts\": " + jsonText(whoStartsScreen())), std::string::npos);
    for (const Level& level : levels())
        EXPECT_NE(texts.find(jsonText(std::string(level.name))), std::string::npos) << level.name;

    // Each of the page's words, and where the terminal writes it.
    SeededRandom random(11);
    Match match = dealMatch(random, 8, Side::Player);
    MatchAnalysis analysis;
    // One move ends in true with a loss of 3, the other in false, so the analysis has both kinds
    // to write about. The singular L'ALTRA in the list below fits a single move of the second
    // kind.
    analysis.moves.push_back({1, 0, Side::Player, 'A', 'B', 3, true});
    analysis.moves.push_back({3, 1, Side::Player, 'C', ' ', 0, false});
    std::string written = renderGameScreen(match, 0);
    written += resultText(match);
    written += analysisText(analysis);
    // Three answers for three refusals: a used letter, a character that is no letter, and two
    // letters at once. The flag varies too, so that both the start and the arrival prompt get
    // printed.
    written += personTranscript("C", true);
    written += personTranscript("5", false);
    written += personTranscript("AB", false);
    const std::string page[] = {"PREMI IL TASTO MAIUSCOLE!",
        "INSERISCI POSIZIONE DI PARTENZA: ", "INSERISCI POSIZIONE DI ARRIVO: ",
        "ERRORE, IL CARATTERE USATO NON E' UNA LETTERA DELL'ALFABETO IN MAIUSCOLE, RIPROVA!",
        "ERRORE, POSIZIONE GIA' USATA. RIPETI!",
        "ERRORE, INSERISCI SOLO UNA LETTERA PER VOLTA, RIPROVA!",
        "TURNO: ", " - IL GIOCATORE INIZIA PER PRIMO.", "DISTANZA TOTALE GIOCATORE> ",
        "DISTANZA TOTALE COMPUTER> ", "PERCORSO GIOCATORE: ", "PERCORSO COMPUTER: ", "LIVELLO:(",
        "FINE GIOCO PER ESAURIMENTO POSIZIONI!", "ANALISI DELLE TUE MOSSE CONTRO IL GIOCO PERFETTO",
        "NON VALUTATA",
        "LETTERE VALUTATE: ", " (L'ALTRA: POSIZIONE TROPPO APERTA PER IL TEMPO DATO)",
        "METRI PERSI NELLE LETTERE VALUTATE: "};
    // The first search shows that the terminal really prints the phrase, so a stale entry in the
    // list fails. The second looks for it as a complete quoted string, so trailing spaces count
    // and a longer text containing the phrase is not enough.
    for (const std::string& words : page) {
        EXPECT_NE(written.find(words), std::string::npos) << words;
        EXPECT_NE(texts.find(jsonText(words)), std::string::npos) << words;
    }
}

} // namespace
} // namespace travolinde
