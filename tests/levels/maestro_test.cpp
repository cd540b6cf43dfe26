// SPDX-License-Identifier: GPL-3.0-or-later
// Level 8, MAESTRO: from the position where it takes over, every letter keeps the exact value.

#include "engine/distance.h"
#include "engine/play_match.h"
#include "engine/position.h"
#include "engine/rules.h"
#include "levels/level_table.h"
#include "levels/maestro_player.h"
#include "solver_reference.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

namespace travolinde {
namespace {

int freeLetters(const Match& match)
{
    return std::popcount(match.position.freeMask);
}

// The free letter nearest the side's own cell; the first free letter to start.
Answer nearestAnswer(const Match& match, Side side, bool opening)
{
    const SidePlay& own = match.side(side);
    int best = -1;
    for (int i = 0; i < kLetters; ++i)
        if (match.isFree(i)
            && (best < 0
                || (!opening
                    && legMetres(
                           own.row, own.col, letterCell(match, i).row, letterCell(match, i).col)
                        < legMetres(own.row, own.col, letterCell(match, best).row,
                            letterCell(match, best).col))))
            best = i;
    return Answer::take(best);
}

// Plays the nearest letter until `handOver` letters or fewer are free, then hands the side to
// `later`. The early letters stand for a match already under way, so that every proof stays
// quick.
class HandOver final : public Player {
public:
    HandOver(Player& later, int handOver)
        : later_(later)
        , handOver_(handOver)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        if (freeLetters(match) <= handOver_)
            return later_.choose(match, side, opening, observer);
        return nearestAnswer(match, side, opening);
    }
    void otherSideAsked(const Match& match, Side asked) override
    {
        later_.otherSideAsked(match, asked);
    }
    void otherSideAnswered() override { later_.otherSideAnswered(); }

private:
    Player& later_;
    int handOver_;
};

// MAESTRO under watch: before each of its letters the plain reading of the rules says what the
// position is worth, and the position after the letter must be worth exactly that, less the
// leg.
// Small tables: the positions solved here are small.
constexpr std::size_t kTableBytes = std::size_t {64} << 20;

MaestroSettings smallMaestro()
{
    MaestroSettings settings;
    settings.solver.tableBytes = kTableBytes;
    // These tests judge the letters, not the clock: under the sanitizers a proof can take
    // longer than a person would wait.
    settings.letterBudget = std::chrono::minutes(10);
    return settings;
}

class Checked final : public Player {
public:
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        const int before = judge_.value(match.position);
        const Answer answer = maestro.choose(match, side, opening, observer);
        Match after = match;
        playLetter(after, answer.letter);
        const int leg = after.side(side).total - match.side(side).total;
        const int rest = judge_.value(after.position);
        EXPECT_EQ(-leg - rest, before) << "letter " << answer.letter << " at turn " << match.turn;
        ++moves;
        return answer;
    }
    void otherSideAsked(const Match& match, Side asked) override
    {
        maestro.otherSideAsked(match, asked);
    }
    void otherSideAnswered() override { maestro.otherSideAnswered(); }
    explicit Checked(const MaestroSettings& settings = smallMaestro())
        : maestro(settings)
    {
    }
    MaestroPlayer maestro;
    int moves = 0;

private:
    testing::MemoReference judge_;
};

// Both sides' final totals as MAESTRO sees them: the other side's minus its own.
int margin(const Match& match, Side maestro)
{
    return match.side(otherSide(maestro)).total - match.side(maestro).total;
}

TEST(Maestro, EveryLetterKeepsTheExactValueAgainstAWeakerLevel)
{
    for (std::uint64_t seed : {3u, 11u, 29u})
        for (Side opener : {Side::Player, Side::Computer}) {
            Match match = testing::randomMatch(seed, kMaestroLevel, opener);
            Checked checked;
            HandOver computer(checked, 14);
            ScriptedRandom random({}, seed);
            const auto level1 = makePlayer(*findLevel(1), random);
            HandOver person(*level1, 14);
            ASSERT_EQ(playMatch(match, person, computer), MatchEnd::Finished);
            EXPECT_GE(checked.moves, 7);
            // From its first proof on it never does worse than that proof.
            ASSERT_TRUE(checked.maestro.firstProvenMargin());
            EXPECT_GE(margin(match, Side::Computer), *checked.maestro.firstProvenMargin())
                << "seed " << seed;
        }
}

TEST(Maestro, TwoMaestrosEndExactlyAsTheFirstProofSaid)
{
    for (std::uint64_t seed : {5u, 17u}) {
        Match match = testing::randomMatch(seed, kMaestroLevel, Side::Player);
        Checked computerSide, personSide;
        HandOver computer(computerSide, 14);
        HandOver person(personSide, 14);
        ASSERT_EQ(playMatch(match, person, computer), MatchEnd::Finished);
        // Perfect play on both sides: neither errs, so the proof is the result.
        ASSERT_TRUE(computerSide.maestro.firstProvenMargin());
        ASSERT_TRUE(personSide.maestro.firstProvenMargin());
        EXPECT_EQ(margin(match, Side::Computer), *computerSide.maestro.firstProvenMargin());
        EXPECT_EQ(margin(match, Side::Player), *personSide.maestro.firstProvenMargin());
    }
}

// Opening the match MAESTRO takes the letter of the centre opening, as level 2 does, at once.
TEST(Maestro, OpensWithTheCentreOpeningsLetter)
{
    MatchObserver quiet;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        const Match match = testing::randomMatch(seed, kMaestroLevel, Side::Computer);
        ScriptedRandom random({}, seed);
        const auto level2 = makePlayer(*findLevel(2), random);
        MaestroPlayer maestro(smallMaestro());
        EXPECT_EQ(maestro.choose(match, Side::Computer, true, quiet).letter,
            level2->choose(match, Side::Computer, true, quiet).letter)
            << "seed " << seed;
    }
}

// Without an opening rule, the whole board is out of reach and MAESTRO keeps to the short budget;
// answering the other side's start letter it may take the letters' budget; a budget of nodes
// leaves the clock out. Judged on the budget each search is given, not on a clock.
TEST(Maestro, EachStartLetterHasItsOwnBudget)
{
    using std::chrono::milliseconds;
    MaestroSettings settings = smallMaestro();
    settings.openingRule = nullptr;
    settings.openingBudget = milliseconds(20);
    settings.letterBudget = milliseconds(400);
    settings.solver.nodeBudget = 0;
    Match opens = testing::randomMatch(21, kMaestroLevel, Side::Computer);
    Match answers = testing::randomMatch(21, kMaestroLevel, Side::Player);
    playLetter(answers, 0);
    Match turnOne = answers;
    playLetter(turnOne, 1);
    struct Case {
        const char* what;
        const Match& match;
        bool opening;
        milliseconds budget;
    };
    const Case cases[] = {
        {"the match's first letter", opens, true, milliseconds(20)},
        {"the answer to the other's start letter", answers, true, milliseconds(400)},
        {"a letter of turn 1", turnOne, false, milliseconds(400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchBudget(settings, c.match.position, c.opening), c.budget) << c.what;
    settings.solver.nodeBudget = 1000;
    for (const Case& c : cases)
        EXPECT_EQ(searchBudget(settings, c.match.position, c.opening), std::nullopt) << c.what;

    // The search keeps to it: with the other budget endless, a search given the wrong one
    // would not end before the test's own time runs out. A board of 25 free letters is far
    // from a proof in a microsecond.
    settings.solver.nodeBudget = 0;
    MatchObserver quiet;
    for (const bool maestroOpens : {true, false}) {
        settings.openingBudget
            = maestroOpens ? std::chrono::microseconds(1) : std::chrono::hours(1);
        settings.letterBudget = maestroOpens ? std::chrono::hours(1) : std::chrono::microseconds(1);
        MaestroPlayer maestro(settings);
        const Answer answer
            = maestro.choose(maestroOpens ? opens : answers, Side::Computer, true, quiet);
        EXPECT_EQ(answer.kind, Answer::Kind::Letter);
        EXPECT_FALSE(maestro.firstProvenMargin());
    }
}

// MAESTRO's first proof on a board, judged by the plain minimax: met on a late position of
// nine free letters, it must stay the first after the other side errs, and the same letters on
// the next board must give that board's proof, not the last one's.
TEST(Maestro, ItsFirstProofIsTheFirstPositionItMeetsOnEachBoard)
{
    MaestroPlayer maestro {smallMaestro()};
    MatchObserver quiet;
    for (const std::uint64_t seed : {31u, 32u, 33u}) {
        Match match = testing::randomMatch(seed, kMaestroLevel, Side::Player);
        for (int letter = 0; letter < 17; ++letter)
            playLetter(match, letter);
        ASSERT_EQ(nextMove(match).side, Side::Computer);
        const int value = testing::referenceValue(match.position);
        const int first = margin(match, Side::Computer) + value;
        const Answer answer = maestro.choose(match, Side::Computer, true, quiet);
        ASSERT_TRUE(maestro.firstProvenMargin());
        EXPECT_EQ(*maestro.firstProvenMargin(), first) << "seed " << seed;

        // The player then takes the letter that costs it most: MAESTRO's next proof is
        // better, but its first one stays.
        playLetter(match, answer.letter);
        const Position p = match.position;
        int worst = -1, worstValue = 1000;
        for (int i = 0; i < kLetters; ++i) {
            if ((p.freeMask >> i & 1u) == 0)
                continue;
            const int v = -testing::referenceLeg(p, p.moverLast, i)
                - testing::referenceValue(testing::afterPick(p, i));
            if (v < worstValue) {
                worstValue = v;
                worst = i;
            }
        }
        ASSERT_LT(worstValue, testing::referenceValue(p)) << "seed " << seed;
        playLetter(match, worst);
        maestro.choose(match, Side::Computer, false, quiet);
        EXPECT_EQ(*maestro.firstProvenMargin(), first) << "seed " << seed;
    }
}

// A side that takes a moment over every letter, as a person does: MAESTRO thinks meanwhile.
// A millisecond, shorter than a search of the positions it meets, so that its answer stops
// the thinking ahead in the middle of a search, where what a stopped search leaves in the
// table counts.
class Slow final : public Player {
public:
    explicit Slow(Player& inner)
        : inner_(inner)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return inner_.choose(match, side, opening, observer);
    }

private:
    Player& inner_;
};

MaestroSettings ponderingMaestro()
{
    MaestroSettings settings = smallMaestro();
    settings.ponder = true;
    return settings;
}

// Thinking on the other side's time shares the table with the letters' own searches, and
// is stopped in the middle of its work at every answer: every letter still keeps the exact
// value, and the match ends no worse than the first proof said.
TEST(Maestro, ThinkingAheadKeepsEveryLetterExact)
{
    for (std::uint64_t seed : {3u, 40u})
        for (const Side opener : {Side::Player, Side::Computer}) {
            Match match = testing::randomMatch(seed, kMaestroLevel, opener);
            Checked checked(ponderingMaestro());
            HandOver computer(checked, 14);
            ScriptedRandom random({}, seed);
            const auto level1 = makePlayer(*findLevel(1), random);
            HandOver nearest(*level1, 14);
            Slow person(nearest);
            ASSERT_EQ(playMatch(match, person, computer), MatchEnd::Finished);
            ASSERT_TRUE(checked.maestro.firstProvenMargin());
            EXPECT_GE(margin(match, Side::Computer), *checked.maestro.firstProvenMargin())
                << "seed " << seed;
        }
}

// The other side's start letter: the letters levels 4, 3 and 2 would open with come first, so
// that against the usual openings the answer's proof is under way at once; later answers go
// from the nearest letter out; the table's best answer goes before all.
TEST(Maestro, LikelyAnswersPutTheUsualOpeningsFirst)
{
    MatchObserver quiet;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Match match = testing::randomMatch(seed, kMaestroLevel, Side::Computer);
        playLetter(match, static_cast<int>(seed % kLetters)); // MAESTRO's start letter
        std::vector<int> usual; // the frame's, the quarter's, the centre's, each once
        for (int level : {4, 3, 2}) {
            ScriptedRandom random({}, seed);
            const auto player = makePlayer(*findLevel(level), random);
            const int letter = player->choose(match, Side::Player, true, quiet).letter;
            if (std::find(usual.begin(), usual.end(), letter) == usual.end())
                usual.push_back(letter);
        }
        const std::vector<int> answers = likelyAnswers(match, -1);
        ASSERT_EQ(answers.size(), 25u);
        EXPECT_EQ(std::vector<int>(answers.begin(), answers.begin() + usual.size()), usual) << seed;
        EXPECT_EQ(likelyAnswers(match, answers.back()).front(), answers.back()) << seed;

        // Into turn 1 with the player's start letter: the nearest to it first.
        playLetter(match, answers.back());
        playLetter(match, answers.front());
        const std::vector<int> later = likelyAnswers(match, -1);
        const Cell own {match.player().row, match.player().col};
        for (std::size_t k = 1; k < later.size(); ++k) {
            const Cell a = letterCell(match, later[k - 1]);
            const Cell b = letterCell(match, later[k]);
            EXPECT_LE(legMetres(own.row, own.col, a.row, a.col),
                legMetres(own.row, own.col, b.row, b.col))
                << seed;
        }
    }
}

// The answers MAESTRO thought about while the other side took its time, down to the least
// likely, are proven at once afterwards, within a budget far too short for a proof from nothing,
// and keep their exact value.
TEST(Maestro, AnAnswerThoughtAboutIsProvenAtOnce)
{
    testing::MemoReference judge;
    MatchObserver quiet;
    for (std::uint64_t seed : {6u, 19u}) {
        Match match = testing::randomMatch(seed, kMaestroLevel, Side::Player);
        // Nearest letters on both sides until 12 are free, the person to move.
        while (freeLetters(match) > 12) {
            const NextMove next = nextMove(match);
            playLetter(match, nearestAnswer(match, next.side, next.opening).letter);
        }
        ASSERT_EQ(nextMove(match).side, Side::Player);
        for (const bool ponder : {true, false}) {
            MaestroSettings settings = smallMaestro();
            settings.ponder = ponder;
            settings.letterBudget = std::chrono::microseconds(1);
            MaestroPlayer maestro(settings);
            Match game = match;
            maestro.otherSideAsked(game, Side::Player);
            // Milliseconds of work, with room for the sanitizers on a loaded machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            maestro.otherSideAnswered();
            // The person's answer is the least likely, the last thought about: the search of the
            // person's own position alone leaves it unproven.
            playLetter(game, likelyAnswers(game, -1).back());
            const int before = judge.value(game.position);
            const Answer answer = maestro.choose(game, Side::Computer, false, quiet);
            ASSERT_EQ(answer.kind, Answer::Kind::Letter);
            if (!ponder) {
                EXPECT_FALSE(maestro.firstProvenMargin())
                    << "seed " << seed << ": proven without thinking";
                continue;
            }
            // Only a proven letter must keep the value.
            ASSERT_TRUE(maestro.firstProvenMargin()) << "seed " << seed << ": not proven";
            playLetter(game, answer.letter);
            const int leg = game.computer().total - match.computer().total;
            EXPECT_EQ(-leg - judge.value(game.position), before) << "seed " << seed;
        }
    }
}

// The other side's answer stops the search ahead under way instead of waiting for its proof:
// MAESTRO having opened, the position after the first likely start letter, at 24 free letters,
// takes seconds to prove on one thread, so it is still unproven once the answer has come.
TEST(Maestro, TheAnswerStopsTheSearchAheadUnderWay)
{
    MatchObserver quiet;
    Match match = testing::randomMatch(5, kMaestroLevel, Side::Computer);
    playLetter(match, 12); // MAESTRO's start letter
    MaestroSettings settings = ponderingMaestro();
    settings.solver.threads = 1;
    settings.letterBudget = std::chrono::microseconds(1);
    MaestroPlayer maestro(settings);
    maestro.otherSideAsked(match, Side::Player);
    // Time for the first search to begin, far less than its proof takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    maestro.otherSideAnswered();
    playLetter(match, likelyAnswers(match, -1).front());
    const NextMove next = nextMove(match);
    ASSERT_EQ(next.side, Side::Computer);
    ASSERT_EQ(maestro.choose(match, next.side, next.opening, quiet).kind, Answer::Kind::Letter);
    EXPECT_FALSE(maestro.firstProvenMargin()) << "the search ahead ran on to its proof";
}

// From turn 1 on MAESTRO first searches the position the other side is to move in, on its
// time: at 24 free letters, from an empty table on one thread, a search seconds from its
// proof. The answer stops it too, at once: the answer never waits on it.
TEST(Maestro, FromTurnOneTheAnswerStopsTheSearchOfTheOtherSidesPosition)
{
    using Clock = std::chrono::steady_clock;
    for (std::uint64_t seed : {5u, 11u}) {
        Match match = testing::randomMatch(seed, kMaestroLevel, Side::Player);
        playLetter(match, 12); // the other side's start letter
        playLetter(match, likelyAnswers(match, -1).front()); // MAESTRO's
        const NextMove next = nextMove(match);
        ASSERT_EQ(next.side, Side::Player);
        ASSERT_FALSE(next.opening);
        MaestroSettings settings = ponderingMaestro();
        settings.solver.threads = 1;
        MaestroPlayer maestro(settings);
        maestro.otherSideAsked(match, Side::Player);
        // Time for the search to be well under way, far less than its proof takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto answered = Clock::now();
        maestro.otherSideAnswered();
        // Milliseconds; half a second is room for the sanitizers on a loaded machine.
        EXPECT_LT(Clock::now() - answered, std::chrono::milliseconds(500))
            << "seed " << seed << ": the answer waited on the search of its own position";
    }
}

// The program ending (a signal) raises the stop MAESTRO was given: its search for a letter
// ends at once with a letter, far within a budget of minutes.
TEST(Maestro, ARaisedStopEndsTheSearchForALetterAtOnce)
{
    using Clock = std::chrono::steady_clock;
    MatchObserver quiet;
    // MAESTRO's start letter answering the other side's: at 25 free letters on one thread,
    // seconds from a proof.
    Match match = testing::randomMatch(9, kMaestroLevel, Side::Player);
    playLetter(match, 12);
    StopRequest ending;
    MaestroSettings settings = smallMaestro();
    settings.solver.threads = 1;
    settings.stop = &ending;
    MaestroPlayer maestro(settings);
    std::thread signal([&ending] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ending.request();
    });
    const auto asked = Clock::now();
    const Answer answer = maestro.choose(match, Side::Computer, true, quiet);
    const auto took = Clock::now() - asked;
    signal.join();
    ASSERT_EQ(answer.kind, Answer::Kind::Letter);
    EXPECT_TRUE(match.isFree(answer.letter));
    EXPECT_LT(took, std::chrono::seconds(2)) << "the search did not look at the stop";
    EXPECT_FALSE(maestro.firstProvenMargin());
}

// Asked about a match it cannot answer, MAESTRO fails as a fault of the program, never as a
// player leaving it.
TEST(Maestro, AMatchWithoutAnAnswerIsAnInternalError)
{
    Match over = testing::randomMatch(2, kMaestroLevel, Side::Player);
    for (int letter = 0; letter < kLetters; ++letter)
        playLetter(over, letter);
    Match broken = testing::randomMatch(2, kMaestroLevel, Side::Player);
    playLetter(broken, 0);
    playLetter(broken, 1);
    testing::setFree(broken, 1, true); // the computer stands on a letter still free
    MatchObserver quiet;
    for (const Match& match : {over, broken}) {
        MaestroPlayer maestro(smallMaestro());
        EXPECT_THROW(maestro.choose(match, Side::Computer, false, quiet), std::logic_error);
    }
}

// A new board starts a new match for the player: its proofs of the last board are dropped.
TEST(Maestro, ANewBoardForgetsTheLastMatch)
{
    Checked checked;
    for (std::uint64_t seed : {7u, 8u}) {
        Match match = testing::randomMatch(seed, kMaestroLevel, Side::Player);
        HandOver computer(checked, 14);
        HandOver person(computer, 0);
        ASSERT_EQ(playMatch(match, person, computer), MatchEnd::Finished);
        EXPECT_GE(margin(match, Side::Computer), *checked.maestro.firstProvenMargin());
    }
}

} // namespace
} // namespace travolinde
