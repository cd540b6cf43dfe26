// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/centre_rule.h"
#include "ai/nearest_rule.h"
#include "app/program.h"
#include "arena/arena.h"
#include "arena/command_line.h"
#include "arena/signature.h"
#include "arena/tables.h"
#include "engine/distance.h"
#include "engine/match.h"
#include "engine/match_record.h"
#include "engine/play_match.h"
#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/seeds.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace travolinde;
using namespace travolinde::arena;
using namespace travolinde::testing;

namespace {

struct NullConsole {
    std::istringstream in;
    std::ostringstream out;
    Console console {&in, &out, false, false};
};

Opponent levelOpponent(int level)
{
    return {Opponent::Kind::Level, level};
}

// Match k of an arena run with the given seed, with the generators the arena gives it.
struct ArenaMatch {
    Match match;

    void play(int level, const Opponent& opponent, Side opener, std::uint64_t seed, int k)
    {
        MatchGenerators random(seed, k);
        match = dealMatch(random.board, level, opener);
        const auto computer = makePlayer(*findLevel(level), random.computer);
        const auto player = makeOpponent(opponent, random.opponent);
        playMatch(match, *player, *computer);
    }
};

int pathTotal(const Match& match, const std::array<char, kPathLength>& path)
{
    int total = 0;
    for (int t = 1; t <= 12; ++t) {
        const Cell from = letterCell(match, letterIndex(path[t - 1]));
        const Cell to = letterCell(match, letterIndex(path[t]));
        total += legMetres(from.row, from.col, to.row, to.col);
    }
    return total;
}

} // namespace

TEST(Arena, TheSameSeedGivesTheSameTables)
{
    ArenaOptions options;
    // The levels and opponents that draw random numbers: the level 1 opening, level 7's
    // samples, the random opponent.
    options.levels = {1, 7};
    options.opponents = {{Opponent::Kind::Random, 0}, levelOpponent(7)};
    options.matches = checkCount(2, 20);
    options.seed = 42;

    // The times come after the results in either form; they differ from run to run.
    auto results = [&options] {
        const ArenaReport report = runArena(options);
        const std::string csv = csvReport(report, options);
        return resultTables(report, options) + csv.substr(0, csv.find("\n\n"));
    };
    const std::string first = results();
    EXPECT_EQ(results(), first);

    options.seed = 43;
    EXPECT_NE(results(), first) << "the seed must reach the boards";
}

// The opponent on the player's side, replayed in the game itself: the game's own computer at
// the opponent's level, on the same board, with the other side opening, while the player
// types the arena computer's letters. It must take exactly the opponent's letters.
TEST(Arena, ALevelOpponentPlaysAsTheGameWouldInTheMirroredMatch)
{
    const int seeds = checkCount(1, 10);
    for (int level = 1; level <= 7; ++level)
        for (Side opener : {Side::Computer, Side::Player})
            for (int k = 0; k < seeds; ++k) {
                SCOPED_TRACE("opponent level " + std::to_string(level) + ", opener "
                    + sideName(opener) + ", match " + std::to_string(k));
                const std::uint64_t seed = 7;
                ArenaMatch arena;
                arena.play(2, levelOpponent(level), opener, seed, k);

                SeededRandom board(matchSeed(seed, k, 0));
                Match game = dealMatch(board, level, otherSide(opener));
                NullConsole typed;
                std::string lines;
                for (int t = 0; t <= 12; ++t)
                    lines += std::string(1, arena.match.computer().path[t]) + "\n";
                typed.in.str(lines + "n\n");
                SeededRandom opponentRandom(matchSeed(seed, k, 2));
                const auto computer = makePlayer(*findLevel(level), opponentRandom);
                runMatch(game, typed.console, *computer);

                EXPECT_EQ(std::string(game.computer().path.begin(), game.computer().path.end()),
                    std::string(
                        arena.match.player().path.begin(), arena.match.player().path.end()));
                EXPECT_EQ(game.player().path, arena.match.computer().path);
                EXPECT_EQ(game.computer().total, arena.match.player().total);
                EXPECT_EQ(game.player().total, arena.match.computer().total);
            }
}

// Single positions, against the rules called directly on the same position with the sides'
// seats turned round by hand.
TEST(Arena, OpponentsMeasureFromThePlayersOwnCell)
{
    // Player at (10, 10), computer at (0, 0); B is the player's nearest letter, C the
    // computer's.
    Match match = matchWith({{'A', 10, 13}, {'B', 12, 12}, {'C', 1, 1}}, 5, Side::Player);
    match.turn = 4;
    match.position.mover = Side::Player;
    match.player().row = match.player().col = 10;
    match.computer().row = match.computer().col = 0;
    ScriptedRandom random;
    // The opponent's letter for the player's move.
    auto opponentLetter = [&random](const Match& position, const Opponent& opponent) {
        const auto player = makeOpponent(opponent, random);
        MatchObserver nobody;
        return static_cast<char>(
            'A' + player->choose(position, Side::Player, false, nobody).letter);
    };

    Match seenByPlayer = match;
    seenByPlayer.position.mover = Side::Computer;
    seenByPlayer.computer().row = seenByPlayer.computer().col = 10;
    const char direct = nearestRule(seenByPlayer);
    EXPECT_EQ(direct, 'B');
    Match computersPick = match;
    computersPick.position.mover = Side::Computer;
    EXPECT_EQ(nearestRule(computersPick), 'C');
    for (const Opponent& opponent :
        {Opponent {Opponent::Kind::Nearest, 0}, levelOpponent(1), levelOpponent(2)})
        EXPECT_EQ(opponentLetter(match, opponent), direct) << opponentName(opponent);

    // Turn 11 of a match the computer opened, seen from the player's side as a match its
    // other side opened: three letters free, their centre is (0, 0), and levels 3 and 4 take
    // the letter there, not the nearest one.
    Match late = matchWith({{'A', 0, 0}, {'B', 0, 1}, {'C', 1, 1}}, 6, Side::Computer);
    late.turn = 11;
    late.position.mover = Side::Player; // the computer has taken its letter of turn 11
    late.player().row = late.player().col = 5;
    late.computer().row = late.computer().col = 20;
    Match direct34 = late;
    direct34.opener = Side::Player;
    direct34.position.mover = Side::Computer;
    direct34.computer().row = direct34.computer().col = 5;
    for (int level : {3, 4})
        EXPECT_EQ(opponentLetter(late, levelOpponent(level)), centreRule(direct34));
}

TEST(Arena, TotalsAndResultsAreTheGamesOwnScoring)
{
    ArenaOptions options;
    options.levels = {2, 7};
    options.opponents = {{Opponent::Kind::Random, 0}, levelOpponent(5)};
    options.matches = checkCount(2, 50);
    options.seed = 3;

    std::vector<PairingResult> recomputed(options.levels.size() * options.opponents.size());
    std::vector<Side> openers;
    struct Watch final : ArenaObserver {
        std::function<void(std::size_t, const Match&)> ended;
        std::size_t pairing = 0;
        int started = 0;
        void pairingStarts(const PairingResult&) override { pairing = started++; }
        void matchEnded(const Match& match, MatchEnd) override { ended(pairing, match); }
    } watch;
    watch.ended = [&](std::size_t p, const Match& match) {
        std::set<char> letters(match.player().path.begin(), match.player().path.begin() + 13);
        letters.insert(match.computer().path.begin(), match.computer().path.begin() + 13);
        EXPECT_EQ(letters.size(), 26u) << "both paths hold 13 letters, all 26 used";
        EXPECT_EQ(match.turn, 13);

        const int computer = pathTotal(match, match.computer().path);
        const int player = pathTotal(match, match.player().path);
        EXPECT_EQ(match.computer().total, computer);
        EXPECT_EQ(match.player().total, player);
        PairingResult& r = recomputed[p];
        ++r.matches;
        (computer < player ? r.wins : computer == player ? r.draws : r.losses) += 1;
        r.computerSum += computer;
        r.playerSum += player;
        if (match.opener == Side::Computer) {
            ++r.opened;
            r.openedWins += computer < player;
        }
        if (p == 0)
            openers.push_back(match.opener);
    };
    const ArenaReport report = runArena(options, watch);

    ASSERT_EQ(report.pairings.size(), recomputed.size());
    for (std::size_t p = 0; p < recomputed.size(); ++p) {
        const PairingResult& got = report.pairings[p];
        EXPECT_EQ(got.matches, options.matches);
        EXPECT_EQ(got.wins, recomputed[p].wins);
        EXPECT_EQ(got.draws, recomputed[p].draws);
        EXPECT_EQ(got.losses, recomputed[p].losses);
        EXPECT_EQ(got.opened, recomputed[p].opened);
        EXPECT_EQ(got.openedWins, recomputed[p].openedWins);
        EXPECT_DOUBLE_EQ(got.computerMean(), recomputed[p].computerMean());
        EXPECT_DOUBLE_EQ(got.playerMean(), recomputed[p].playerMean());
    }
    EXPECT_EQ(report.pairings[0].level, 2);
    EXPECT_EQ(report.pairings[3].opponent, levelOpponent(5));
    for (std::size_t k = 0; k < openers.size(); ++k)
        EXPECT_EQ(openers[k], k % 2 == 0 ? Side::Player : Side::Computer)
            << "the opener alternates, the player first";
    // Start letters and the letters of the turns are timed apart.
    EXPECT_EQ(report.computerTimes[7].start.count, 2 * options.matches);
    EXPECT_EQ(report.computerTimes[7].turns.count, 12 * 2 * options.matches);
    EXPECT_EQ(report.computerTimes[1].start.count + report.computerTimes[1].turns.count, 0);
}

TEST(Arena, SpreadAndMoveTimes)
{
    PairingResult r;
    for (int total : {10, 20, 30, 40}) {
        ++r.matches;
        r.computerSum += total;
        r.computerSquares += total * total;
    }
    EXPECT_DOUBLE_EQ(r.computerMean(), 25.0);
    EXPECT_NEAR(r.computerSpread(), 12.9099, 1e-4); // over n - 1

    MoveTimes times;
    EXPECT_EQ(times.quantile(0.5), 0.0);
    for (int ms = 1; ms <= 100; ++ms)
        times.add(ms / 1000.0);
    EXPECT_NEAR(times.quantile(0.5), 0.050, 0.050 * 0.005);
    EXPECT_NEAR(times.quantile(0.99), 0.099, 0.099 * 0.005);
    EXPECT_EQ(times.maximum, 0.100);
    EXPECT_LE(times.quantile(1.0), 0.100);
}

TEST(Arena, CommandLine)
{
    auto parse = [](std::vector<std::string> arguments) { return parseArguments(arguments, 99); };

    ParsedArguments plain = parse({});
    EXPECT_TRUE(plain.error.empty());
    EXPECT_EQ(plain.options.levels.size(), 7u);
    EXPECT_EQ(plain.options.opponents, std::vector<Opponent> {Opponent {}});
    EXPECT_EQ(plain.options.matches, 100);
    EXPECT_EQ(plain.options.seed, 99u);
    EXPECT_EQ(plain.options.opener, Opener::Alternate);
    EXPECT_EQ(plain.options.players.searchThreads, 1); // the same letters in every run

    ParsedArguments full = parse({"--level", "5", "--opponent=level:all", "--matches", "7",
        "--opener", "computer", "--seed=18446744073709551615", "--csv", "--threads", "2"});
    ASSERT_TRUE(full.error.empty()) << full.error;
    EXPECT_EQ(full.options.levels, std::vector<int> {5});
    EXPECT_EQ(full.options.opponents.size(), 8u); // MAESTRO too
    EXPECT_TRUE(full.options.levelOpponents);
    EXPECT_EQ(full.options.matches, 7);
    EXPECT_EQ(full.options.opener, Opener::Computer);
    EXPECT_EQ(full.options.seed, 18446744073709551615u);
    EXPECT_TRUE(full.options.csv);
    EXPECT_EQ(full.options.players.searchThreads, 2);
    EXPECT_EQ(parse({"--opponent", "level:3"}).options.opponents,
        std::vector<Opponent> {levelOpponent(3)});
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_FALSE(plain.options.players.ponder);
    struct Think {
        const char* value;
        double seconds;
        bool startOnly;
    };
    for (const Think& think : {Think {"2.5", 2.5, false}, Think {"start:5", 5.0, true},
             Think {"0", 0.0, false}, Think {"600", 600.0, false}}) {
        const ParsedArguments slow = parse({"--think", think.value});
        ASSERT_TRUE(slow.error.empty()) << think.value;
        EXPECT_EQ(slow.options.think.seconds, think.seconds) << think.value;
        EXPECT_EQ(slow.options.think.startOnly, think.startOnly) << think.value;
        // MAESTRO thinks on the opponent's time only when there is some.
        EXPECT_EQ(slow.options.players.ponder, think.seconds > 0.0) << think.value;
    }

    for (const std::vector<std::string>& wrong :
        std::vector<std::vector<std::string>> {{"--level", "9"}, {"--level", "0"}, {"--level"},
            {"--matches", "0"}, {"--matches", "-3"}, {"--matches", "1000001"}, {"--matches", "12x"},
            {"--opponent", "level:9"}, {"--opponent", "level:"}, {"--opponent", "strong"},
            {"--opener", "both"}, {"--seed", "18446744073709551616"}, {"--seed", "+1"},
            {"--threads", "0"}, {"--threads", "65"}, {"--threads", "two"}, {"--csv=yes"},
            {"--think", "-1"}, {"--think", "600.5"}, {"--think", "nan"}, {"--think", "1e3"},
            {"--think", "start:"}, {"--think", "end:3"}, {"--think", "3s"}, {"--colour"}, {"5"}})
        EXPECT_FALSE(parse(wrong).error.empty()) << wrong[0];
}

TEST(Arena, LevelListsAndRanges)
{
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"5", {5}},
        {"1-7", {1, 2, 3, 4, 5, 6, 7}},
        {"1,3,8", {1, 3, 8}},
        {"8,1-2", {8, 1, 2}},
        {"4-4", {4}},
        {"7-1", {}},
        {"1,1", {}},
        {"1-3,2", {}},
        {"1-", {}},
        {"-3", {}},
        {"0-3", {}},
        {"1-9", {}},
        {"1,,2", {}},
        {"1,", {}},
        {"", {}},
        {" 1", {}},
    };
    for (const auto& [text, levels] : cases)
        EXPECT_EQ(levelList(text), levels) << "'" << text << "'";

    ParsedArguments table = parseArguments({"--level", "1-7", "--opponent", "level:1-7"}, 1);
    ASSERT_TRUE(table.error.empty()) << table.error;
    EXPECT_EQ(table.options.levels.size(), 7u);
    EXPECT_EQ(table.options.opponents.back(), levelOpponent(7));
    EXPECT_TRUE(table.options.levelOpponents) << "a list of levels gets the table of win rates";
    EXPECT_FALSE(parseArguments({"--opponent", "level:1-7", "--opponent", "level:3"}, 1)
                     .options.levelOpponents);
    EXPECT_FALSE(parseArguments({"--opponent", "level:1,9"}, 1).error.empty());
}

// Levels 1 to 7 folded in order give the one figure that held all of them before each level
// had its own.
TEST(Arena, SignaturesFoldIntoTheClassicFigure)
{
    std::uint64_t chained = kSignatureStart;
    for (int level = 1; level <= kUsualTopLevel; ++level)
        chained = fold(signatureBytes(level), chained);
    EXPECT_EQ(chained, 0x07f4528cbddcddc3u);
    EXPECT_EQ(fold("a"), 0xaf63dc4c8601ec8cu); // FNV-1a's published value for "a"
}

// MAESTRO against itself under a small count of nodes: both sides prove their matches, and
// every match the computer does not win carries the computer's own proven margin, which the
// final totals can only better.
TEST(Arena, MaestroReportsItsProvenMarginThroughTheObserver)
{
    ArenaOptions options;
    options.levels = {kMaestroLevel};
    options.opponents = {levelOpponent(kMaestroLevel)};
    options.matches = 4;
    options.players.searchNodes = 1 << 12;

    struct Proofs final : ArenaObserver {
        int computer = 0;
        int player = 0;
        void valueProven(const Match&, Side side, int) override
        {
            ++(side == Side::Computer ? computer : player);
        }
    } proofs;
    const ArenaReport report = runArena(options, proofs);
    EXPECT_EQ(proofs.computer, options.matches) << "once a match";
    EXPECT_EQ(proofs.player, options.matches);

    const PairingResult& pairing = report.pairings.at(0);
    EXPECT_EQ(pairing.unwon.size(), static_cast<std::size_t>(pairing.draws + pairing.losses));
    ASSERT_FALSE(pairing.unwon.empty()) << "the same player on both sides loses some";
    for (const UnwonMatch& match : pairing.unwon) {
        ASSERT_TRUE(match.provenMargin);
        EXPECT_LE(*match.provenMargin, match.playerTotal - match.computerTotal);
    }
}

// What the arena keeps of the proofs told during a match: the computer's first proven margin,
// and the time of its letter of turn 1 only when that first proof came by that letter. The
// other side's proofs and the computer's later ones change neither.
TEST(Arena, OnlyTheComputersFirstProofAtTurnOneTimesItsLetterOfTurnOne)
{
    struct Proof {
        Side side;
        int turn;
    };
    struct Case {
        const char* name;
        std::vector<Proof> proofs; // each told, then its side's letter taken
        std::optional<int> margin; // 10 times the turn of the computer's first proof
        bool turnOne;
    };
    const Case cases[] = {
        {"the computer at turn 1", {{Side::Computer, 1}}, 10, true},
        {"the computer at turn 2", {{Side::Computer, 2}}, 20, false},
        {"the other side at turn 1, the computer at turn 3",
            {{Side::Player, 1}, {Side::Computer, 3}}, 30, false},
        {"the computer at turn 1, then again at turn 2", {{Side::Computer, 1}, {Side::Computer, 2}},
            10, true},
        {"the other side only", {{Side::Player, 1}}, std::nullopt, false},
    };
    struct Count final : MatchObserver {
        int proofs = 0, letters = 0;
        void valueProven(const Match&, Side, int) override { ++proofs; }
        void letterTaken(const Match&, Side, int) override { ++letters; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Idle final : Player {
            Answer choose(const Match&, Side, bool, MatchObserver&) override { return {}; }
        } idle;
        double seconds = 0.0;
        const TimedPlayer computer(idle, seconds);
        Count outer;
        ProofWatch watch(outer, computer);
        Match match = randomMatch(1, kMaestroLevel, Side::Computer);
        for (const Proof& proof : c.proofs) {
            match.turn = proof.turn;
            watch.valueProven(match, proof.side, 10 * proof.turn);
            watch.letterTaken(match, proof.side, proof.turn);
        }
        EXPECT_EQ(watch.provenMargin, c.margin);
        EXPECT_EQ(watch.turnOneProof.has_value(), c.turnOne);
        EXPECT_EQ(outer.proofs, static_cast<int>(c.proofs.size()));
        EXPECT_EQ(outer.letters, static_cast<int>(c.proofs.size()));
    }
}

// MAESTRO's table over the matches it opened: the share whose letter of turn 1 was proven,
// and the median and slowest time of those letters only; the matches the other side opened
// and the unproven letters count for neither.
TEST(Arena, MaestroTableTimesItsProvenLettersOfTurnOne)
{
    PairingResult pairing;
    pairing.level = kMaestroLevel;
    pairing.opponent = levelOpponent(7);
    const Match opened = randomMatch(1, kMaestroLevel, Side::Computer);
    const Match answered = randomMatch(2, kMaestroLevel, Side::Player);
    const std::optional<double> proofs[] = {0.5, 2.25, std::nullopt, 1.5, 0.75};
    for (int k = 0; k < 5; ++k)
        pairing.add(opened, k, std::nullopt, proofs[k]);
    pairing.add(answered, 5, std::nullopt, 9.0);

    EXPECT_EQ(pairing.opened, 5);
    EXPECT_EQ(pairing.openedTurnOneProven, 4);
    EXPECT_EQ(pairing.openedTurnOneProofs.count, 4);
    EXPECT_EQ(pairing.openedTurnOneProofs.maximum, 2.25);
    // Either middle one of four, within the bins' half a per cent.
    const double median = pairing.openedTurnOneProofs.quantile(0.5);
    EXPECT_TRUE(std::abs(median - 0.75) < 0.01 || std::abs(median - 1.5) < 0.01) << median;

    ArenaReport report;
    report.pairings.push_back(pairing);
    const std::string table = maestroTables(report);
    EXPECT_NE(table.find(format("80.0%%  %7.2f    2.25\n", median)), std::string::npos) << table;

    PairingResult unproven;
    unproven.level = kMaestroLevel;
    unproven.add(opened, 0, std::nullopt, std::nullopt);
    report.pairings = {unproven};
    EXPECT_NE(maestroTables(report).find("0.0%        -       -\n"), std::string::npos)
        << maestroTables(report);
}
