// SPDX-License-Identifier: GPL-3.0-or-later
// Level 7's planner: the pool that carries over from move to move, the five-letter look-ahead
// and the sampled search, each checked on worked examples and against the plain reading.

#include "ai/letter_pool.h"
#include "ai/look_ahead.h"
#include "ai/sampled_search.h"
#include "level7_play.h"
#include "plain_planner.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace travolinde;
using namespace travolinde::testing;

namespace {

std::string livePool(const Level7Match& match)
{
    return std::string(match.letterPool.begin(), match.letterPool.begin() + match.poolSize);
}

void setPool(Level7Match& match, const std::string& letters)
{
    for (std::size_t p = 0; p < letters.size(); ++p)
        match.letterPool[p] = letters[p];
    match.poolSize = static_cast<int>(letters.size());
}

void markAllUsed(Match& match, const std::string& letters)
{
    for (char letter : letters)
        setFree(match, letter - 'A', 0);
}

TEST(LetterPool, CompactionTakesUsedLettersAlphabeticallyAndFillsFromTheEnd)
{
    struct Case {
        std::string pool; // live entries before
        std::string used;
        std::string after;
    };
    const Case cases[] = {
        // The first planner move: X sits where H's removal put it.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "BCHMQX", "AZYDEFGUIJKLWNOPVRST"},
        // C's gap takes Z, then X's takes Y, whichever of the two was played first.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "XC", "ABZDEFGHIJKLMNOPQRSTUVWY"},
        // A later move works on the order the earlier ones left.
        {"AZYDEFGUIJKLWNOPVRST", "ZT", "ASYDEFGUIJKLWNOPVR"},
        // The last live entry used: the pool just shrinks.
        {"AZYDEFGUIJKLWNOPVRST", "T", "AZYDEFGUIJKLWNOPVRS"},
        // Nothing used since the last move: order kept.
        {"FBDEAC", "", "FBDEAC"},
    };
    for (const Case& c : cases) {
        Level7Match match = blankMatch(7);
        setPool(match, c.pool);
        markAllUsed(match, c.used);
        compactPool(match);
        EXPECT_EQ(livePool(match), c.after) << "used " << c.used;
    }
}

TEST(LetterPool, LivesForTheWholeMatchAndRestartsAtEveryNewOne)
{
    Level7Match match = playLevel7(5, Side::Computer, false, 13);
    EXPECT_LT(match.poolSize, kLetters);
    // Every match gets a fresh level 7 player, whose pool starts full again.
    static_cast<LetterPool&>(match) = LetterPool {};
    EXPECT_EQ(livePool(match), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// A board where the computer (on used B) has two mirror-image best paths, one starting with Z
// to its left and one with D to its right, each five legs of 2; the other free letters lie
// far off at the top and bottom edges.
Match mirrorBoard()
{
    Level7Match match = matchWith(
        {
            {'B', 12, 20},
            {'Z', 12, 18},
            {'Y', 12, 16},
            {'E', 12, 14},
            {'F', 12, 12},
            {'G', 12, 10},
            {'D', 12, 22},
            {'U', 12, 24},
            {'I', 12, 26},
            {'J', 12, 28},
            {'K', 12, 30},
            {'A', 0, 0},
            {'L', 0, 10},
            {'W', 0, 20},
            {'N', 0, 30},
            {'O', 0, 39},
            {'P', 24, 0},
            {'V', 24, 10},
            {'R', 24, 20},
            {'S', 24, 30},
            {'T', 24, 39},
        },
        7, Side::Computer);
    match.position.freeMask = kAllLetters;
    markAllUsed(match, "BCHMQX");
    match.computer().path[0] = 'B';
    match.computer().row = 12;
    match.computer().col = 20;
    match.turn = 3;
    return match;
}

TEST(LookAhead, EqualPathsGoToTheEarlierPoolPosition)
{
    struct Case {
        const char* why;
        std::string pool; // empty: the pool as a fresh match leaves it
        char proposal;
    };
    const Case cases[] = {
        {"removals put Z at position 1, D stays at 3", "", 'Z'},
        {"the same letters in alphabetical order", "ADEFGIJKLNOPRSTUVWYZ", 'D'},
    };
    for (const Case& c : cases) {
        Level7Match match = mirrorBoard();
        if (!c.pool.empty())
            setPool(match, c.pool);
        Level7Match plain = match;
        const Proposal fast = lookAheadSearch(match);
        EXPECT_EQ(fast.letter, c.proposal) << c.why;
        EXPECT_EQ(fast, plainLookAheadSearch(plain)) << c.why;
        EXPECT_EQ(letterCell(match, c.proposal - 'A').col, fast.cell.col);
        EXPECT_EQ(livePool(match), livePool(plain));
        EXPECT_EQ(match.candidatePath, plain.candidatePath) << c.why;
    }
}

// The numbers a run of samples must draw to take the given letters (one string per sample)
// from the pool, which moves as a sample leaves it.
std::vector<int> drawsFor(std::string pool, const std::vector<std::string>& samples)
{
    std::vector<int> script;
    for (const std::string& sample : samples) {
        std::size_t size = pool.size();
        for (char letter : sample) {
            const std::size_t r = pool.find(letter);
            script.push_back(static_cast<int>(r));
            pool[r] = pool[--size];
            pool[size] = '?';
        }
        pool.replace(size, sample.size(), sample);
    }
    return script;
}

// Two paths from the computer on used A that are equally long in exact arithmetic, 1 + 4 times
// the root of 2: B C E F G runs four diagonal steps then one straight step and sums to one
// unit in the last place more than H I J K L, which runs the same legs the other way round.
// Summed from the computer's letter on, H's path is strictly shorter and wins wherever it
// stands in the pool; summed backwards, B's would.
Match lastBitBoard(int turn)
{
    Level7Match match = matchWith(
        {{'A', 12, 20}, {'B', 11, 19}, {'C', 10, 18}, {'E', 9, 17}, {'F', 8, 16}, {'G', 8, 15},
            {'H', 12, 21}, {'I', 13, 22}, {'J', 14, 23}, {'K', 15, 24}, {'L', 16, 25}, {'M', 0, 0},
            {'N', 0, 39}, {'O', 24, 0}, {'P', 24, 39}, {'Q', 0, 20}},
        7, Side::Computer);
    setFree(match, 'A' - 'A', 0);
    match.computer().path[0] = 'A';
    match.computer().row = 12;
    match.computer().col = 20;
    match.turn = turn;
    return match;
}

TEST(Planner, SumsEveryPathLegByLegFromTheComputersLetter)
{
    for (const std::string pool : {"BCEFGHIJKLMNOPQ", "HIJKLBCEFGMNOPQ"}) {
        Level7Match match = lastBitBoard(3);
        setPool(match, pool);
        EXPECT_EQ(lookAheadSearch(match).letter, 'H') << pool;
    }
    Level7Match match = lastBitBoard(8);
    match.trialCounts[0] = 2;
    compactPool(match);
    ScriptedRandom random(drawsFor(livePool(match), {"BCEFG", "HIJKL"}));
    EXPECT_EQ(sampledSearch(match, random).letter, 'H');
}

TEST(LookAhead, LeavesTheLastPathMetInTheCandidatePath)
{
    Level7Match match = mirrorBoard();
    lookAheadSearch(match);
    // Pool A Z Y D E F G U I J K L W N O P V R S T: the last five positions, backwards.
    EXPECT_EQ(std::string(match.candidatePath.begin(), match.candidatePath.end()), "BTSRVP");
}

TEST(SampledSearch, OneSampleTakesItsLettersOutAndPutsThemBackAtTheEnd)
{
    // Live pool A B C D E F once the used letters have gone (the computer stands on used G).
    Level7Match match = matchWith({{'A', 5, 5}, {'B', 5, 9}, {'C', 9, 9}, {'D', 20, 30},
                                      {'E', 6, 6}, {'F', 15, 15}, {'G', 4, 4}},
        7, Side::Computer);
    setFree(match, 'G' - 'A', 0);
    match.computer().path[0] = 'G';
    match.computer().row = 4;
    match.computer().col = 4;
    match.turn = 10;
    match.trialCounts[2] = 1;
    Level7Match plain = match;

    ScriptedRandom random({4, 0, 2});
    const Proposal proposal = sampledSearch(match, random);
    EXPECT_EQ(random.draws, 3);
    EXPECT_EQ(livePool(match), "FBDEAC");
    EXPECT_EQ(proposal.letter, 'E'); // the path G -> E -> A -> C
    EXPECT_EQ(proposal.cell, (Cell {6, 6}));
    EXPECT_EQ(std::string(match.candidatePath.begin(), match.candidatePath.end()), "G     ");

    ScriptedRandom same({4, 0, 2});
    EXPECT_EQ(plainSampledSearch(plain, same), proposal);
    EXPECT_EQ(livePool(plain), "FBDEAC");
}

TEST(SampledSearch, EqualPathsGoToTheFirstDrawn)
{
    // Two mirror-image chains of three letters, each leg 2, on either side of the computer.
    struct Case {
        std::vector<std::string> samples;
        char proposal;
    };
    const Case cases[] = {
        {{"DUI", "ZYE"}, 'D'}, {{"ZYE", "DUI"}, 'Z'},
        {{"YZE", "ZYE", "DUI"}, 'Z'}, // a longer first sample is beaten, then the tie
    };
    for (const Case& c : cases) {
        Level7Match match = matchWith({{'B', 12, 20}, {'Z', 12, 18}, {'Y', 12, 16}, {'E', 12, 14},
                                          {'D', 12, 22}, {'U', 12, 24}, {'I', 12, 26}},
            7, Side::Computer);
        setFree(match, 'B' - 'A', 0);
        match.computer().path[0] = 'B';
        match.computer().row = 12;
        match.computer().col = 20;
        match.turn = 10;
        match.trialCounts[2] = static_cast<int>(c.samples.size());
        compactPool(match);
        ScriptedRandom random(drawsFor(livePool(match), c.samples));
        EXPECT_EQ(sampledSearch(match, random).letter, c.proposal) << c.samples[0];
    }
}

TEST(SampledSearch, BudgetByTurnIsHalvedWhenThePlayerOpened)
{
    struct Case {
        int turn;
        Side opener;
        int samples;
    };
    const Case cases[] = {
        {8, Side::Computer, 60500},
        {9, Side::Computer, 5000},
        {10, Side::Computer, 360},
        {8, Side::Player, 30250},
        {9, Side::Player, 2500},
        {10, Side::Player, 180},
    };
    for (const Case& c : cases) {
        Level7Match match = playLevel7(11, c.opener, false, c.turn);
        EXPECT_EQ(sampleBudget(match), c.samples);
        ScriptedRandom random({}, 3);
        sampledSearch(match, random);
        // Every sample draws each of the computer's remaining letters once.
        EXPECT_EQ(random.draws, c.samples * (13 - c.turn)) << "turn " << c.turn;
        EXPECT_EQ(
            match.poolSize, c.opener == Side::Computer ? 2 * (13 - c.turn) : 2 * (13 - c.turn) - 1);
    }
}

// The seeded generator, keeping every draw with its bound.
struct RecordingRandom final : Random {
    explicit RecordingRandom(std::uint64_t seed)
        : numbers({}, seed)
    {
    }
    ScriptedRandom numbers;
    std::vector<std::pair<int, int>> draws;
    int below(int bound) override
    {
        draws.emplace_back(bound, numbers.below(bound));
        return draws.back().second;
    }
};

// Whole matches, lattice boards (many equal paths) alternating with random ones: at every
// planner move the fast search and the plain reading start from copies of the same match and
// must agree on the proposal, the pool left behind, the candidate path and, for the samples,
// on every number drawn.
TEST(Planner, AgreesWithThePlainReadingOverWholeMatches)
{
    const int matches = checkCount(4, 200);
    int lookAheads = 0;
    int samplings = 0;
    for (int game = 0; game < matches; ++game) {
        const auto seed = static_cast<std::uint64_t>(1000 + game);
        const Side opener = game % 4 < 2 ? Side::Computer : Side::Player;
        const bool lattice = game % 2 == 0;
        playLevel7(seed, opener, lattice, 13, [&](const Level7Match& position) {
            if (position.turn < 3 || position.turn > 10)
                return;
            Level7Match fast = position;
            Level7Match plain = position;
            if (position.turn <= 7) {
                ++lookAheads;
                EXPECT_EQ(lookAheadSearch(fast), plainLookAheadSearch(plain))
                    << "seed " << seed << " turn " << position.turn;
            } else {
                ++samplings;
                RecordingRandom fastRandom(seed);
                RecordingRandom plainRandom(seed);
                EXPECT_EQ(sampledSearch(fast, fastRandom), plainSampledSearch(plain, plainRandom))
                    << "seed " << seed << " turn " << position.turn;
                EXPECT_TRUE(fastRandom.draws == plainRandom.draws)
                    << "seed " << seed << " turn " << position.turn;
            }
            EXPECT_EQ(livePool(fast), livePool(plain)) << "seed " << seed;
            EXPECT_EQ(fast.candidatePath, plain.candidatePath) << "seed " << seed;
        });
    }
    EXPECT_EQ(lookAheads, 5 * matches);
    EXPECT_EQ(samplings, 3 * matches);
    RecordProperty("lookAheadPositions", lookAheads);
}

} // namespace
