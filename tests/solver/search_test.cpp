// SPDX-License-Identifier: GPL-3.0-or-later
// One thread's search node by node, against the plain reading: the last three picks worked out
// directly, the enhanced cutoff's skip of letters its table bounds prove no better than alpha,
// and fail-soft bounds in any window.
#include "solver/search.h"
#include "solver_positions.h"
#include "solver_reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace travolinde::solver {

// A node searched on its own, in a window of its own.
struct SearchTestAccess {
    static SearchValue node(Search<false>& search, const Position& p, int alpha, int beta)
    {
        return search.node(p.freeMask, p.moverLast, p.otherLast, alpha, beta,
            std::popcount(p.freeMask), search.table_.bucketFor(p.key()));
    }
};

namespace {

using testing::afterPick;
using testing::MemoReference;
using testing::referenceLeg;

// One search over a board, with a table of its own.
struct Searcher {
    explicit Searcher(const Position& p, bool enhancedCutoff = true,
        std::size_t tableBytes = std::size_t {1} << 20)
        : table(tableBytes)
    {
        options.enhancedCutoff = enhancedCutoff;
        board.build(p);
        table.reserve();
    }
    SearchValue node(const Position& p, int alpha, int beta)
    {
        const SearchContext context {board, table, nullptr, options, stops, p.freeMask};
        Search<false> search(context, nullptr);
        const SearchValue value = SearchTestAccess::node(search, p, alpha, beta);
        nodes = search.nodes();
        return value;
    }

    SolverOptions options;
    SearchBoard board;
    TranspositionTable table;
    SearchStops stops;
    std::uint64_t nodes = 0;
};

// A fail-soft result within (alpha, beta) is the value; at or below alpha, a bound the value
// does not exceed; at or above beta, one it reaches.
void expectFailSoft(int result, int value, int alpha, int beta, const std::string& what)
{
    if (result <= alpha)
        EXPECT_GE(result, value) << what << " failed low";
    else if (result >= beta)
        EXPECT_LE(result, value) << what << " failed high";
    else
        EXPECT_EQ(result, value) << what;
}

Position onOneRow(const std::vector<std::pair<int, int>>& letterColumns)
{
    Position p;
    // Letters not named stay on row 20, far from the named ones; none of them is free.
    for (int i = 0; i < kLetters; ++i)
        p.cells[i] = {20, i};
    for (const auto& [letter, col] : letterColumns)
        p.cells[letter] = {0, col};
    return p;
}

// Worked out by hand, letters on one row so that a leg is the difference of two columns:
// x at column 1, y at 5, z at 10, the mover at 0 and the other side at 20 when they have
// a last letter.
TEST(Search, TheLastThreePicksByHand)
{
    constexpr int x = 0, y = 1, z = 2, m = 3, o = 4;
    struct Case {
        const char* name;
        int mover;
        int other;
        int value;
    };
    const Case cases[] = {
        // Taking x (1 m) leaves the other side 15 or 10 against the mover's 9 or 4: 5.
        {"both sides on a letter", m, o, 5},
        // Each first letter leaves the other side 6 metres behind.
        {"the mover's start letter", kNoLetter, o, 6},
        // The other side's start letter is free: the mover takes x, then has 9 m to z.
        {"the other side's start letter", m, kNoLetter, -10},
    };
    for (const Case& c : cases) {
        Position p = onOneRow({{x, 1}, {y, 5}, {z, 10}, {m, 0}, {o, 20}});
        p.freeMask = 1u << x | 1u << y | 1u << z;
        p.moverLast = c.mover;
        p.otherLast = c.other;
        ASSERT_EQ(testing::referenceValue(p), c.value) << c.name;
        Searcher searcher(p);
        for (const int beta : {-kInfinity + 1, c.value, c.value + 1, kInfinity}) {
            EXPECT_EQ(searcher.node(p, beta - 1, beta), c.value) << c.name << " beta " << beta;
            EXPECT_EQ(searcher.nodes, 1u) << c.name;
        }
    }
}

// Every three-letter ending of random positions, each side on a letter or before its start
// letter: the value itself, whatever the window, in one node.
TEST(Search, TheLastThreePicksAreExactInAnyWindow)
{
    const int count = testing::checkCount(40, 400);
    std::mt19937_64 engine(53);
    int endings = 0;
    for (int n = 0; n < count; ++n) {
        const Position start = testing::randomPosition(engine, 6);
        Searcher searcher(start);
        std::vector<Position> positions {start};
        for (int picks = 0; picks < 3; ++picks) {
            std::vector<Position> next;
            for (const Position& p : positions)
                for (int i = 0; i < kLetters; ++i)
                    if (p.freeMask >> i & 1u)
                        next.push_back(afterPick(p, i));
            positions = std::move(next);
        }
        for (const Position& p : positions) {
            const int value = testing::referenceValue(p);
            for (const int beta : {-kInfinity + 1, value - 3, value, value + 1, value + 4}) {
                ASSERT_EQ(searcher.node(p, beta - 1, beta), value)
                    << "case " << n << " ending " << endings << " beta " << beta;
                ASSERT_EQ(searcher.nodes, 1u);
            }
            ASSERT_EQ(searcher.node(p, -kInfinity, kInfinity), value);
            ++endings;
        }
    }
    EXPECT_EQ(endings, count * 6 * 5 * 4);
}

// The enhanced cutoff's sweep reads every child's bounds before any child is searched. Where
// the table holds a lower bound L of a child, its letter is worth at most -leg - L: at most
// alpha, the letter is not searched, and the largest such figure starts the node's best.
TEST(Search, TheSweepSkipsLettersItsBoundsProveNoBetterThanAlpha)
{
    enum Stored { kEveryChild, kBestChildOnly };
    struct Case {
        const char* name;
        Stored stored;
        // What the stored lower bounds fall short of the children's values.
        int slack;
        // alpha - value; the window is (alpha, alpha + 1).
        int alphaOffset;
        // Whether no child is searched at all.
        bool noChildSearched;
    };
    const Case cases[] = {
        // Every letter proven no better than the value: the node fails low at once, its
        // bound the value itself.
        {"every letter skipped", kEveryChild, 0, 0, true},
        // The best letter's figure is one over alpha: it must be searched, the others not.
        {"the best letter not skipped", kEveryChild, 0, -1, false},
        // Bounds short of the values by 3: the letters within 3 of the best are searched.
        {"loose bounds, letters near the best searched", kEveryChild, 3, 0, false},
        // Loose bounds under a window high enough that every letter is still skipped.
        {"loose bounds, every letter skipped", kEveryChild, 3, 3, true},
        // Only the best letter's bound is known: it is skipped, the others are searched and
        // fail low below it, and the node's best and move are the skipped letter's.
        {"the best is the skipped letter's bound", kBestChildOnly, 0, 0, false},
    };
    const int count = testing::checkCount(12, 120);
    std::mt19937_64 engine(61);
    for (int n = 0; n < count; ++n) {
        const Position p = testing::randomPosition(engine, 8 + n % 4);
        MemoReference reference;
        const int value = reference.value(p);
        std::array<int, kLetters> pick {};
        int best = -1;
        for (int i = 0; i < kLetters; ++i) {
            if ((p.freeMask >> i & 1u) == 0)
                continue;
            pick[i] = -referenceLeg(p, p.moverLast, i) - reference.value(afterPick(p, i));
            if (best < 0 || pick[i] > pick[best])
                best = i;
        }
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + ", case " + std::to_string(n);
            Searcher searcher(p);
            for (int i = 0; i < kLetters; ++i) {
                if ((p.freeMask >> i & 1u) == 0 || (c.stored == kBestChildOnly && i != best))
                    continue;
                const Position child = afterPick(p, i);
                searcher.table.store(child.key(), reference.value(child) - c.slack,
                    TranspositionTable::kNoUpper, TranspositionTable::kNoMove, p.freeMask);
            }
            const int alpha = value + c.alphaOffset;
            const SearchValue result = searcher.node(p, alpha, alpha + 1);
            ASSERT_TRUE(result) << what;
            expectFailSoft(*result, value, alpha, alpha + 1, what);
            EXPECT_EQ(searcher.nodes == 1, c.noChildSearched) << what << ": " << searcher.nodes;
            TableEntry known;
            ASSERT_TRUE(searcher.table.probe(p.key(), known)) << what;
            if (c.noChildSearched) {
                int figure = -kInfinity;
                for (int i = 0; i < kLetters; ++i)
                    if (p.freeMask >> i & 1u)
                        figure = std::max(figure, pick[i] + c.slack);
                EXPECT_EQ(*result, figure) << what;
            }
            if (c.stored == kBestChildOnly) {
                EXPECT_EQ(*result, value) << what;
                EXPECT_EQ(known.move, best) << what;
            }
            if (c.slack == 0 && c.alphaOffset == 0) {
                EXPECT_EQ(pick[known.move], value) << what << ": the node's move";
            }
            // The same table, asked again in a full window: the exact value.
            EXPECT_EQ(searcher.node(p, -kInfinity, kInfinity), value) << what;
        }
    }
}

// Nodes of 8 to 14 free letters in windows below, around, at and above their value, one
// table kept from window to window as MTD(f) keeps it, so that later windows meet the bounds
// of earlier ones: with the enhanced cutoff and its skip and without, in a table of one
// bucket too, every result a true fail-soft bound.
TEST(Search, EveryWindowGivesATrueBoundOfThePlainValue)
{
    const int count = testing::checkCount(7, 70);
    std::mt19937_64 engine(67);
    for (int n = 0; n < count; ++n) {
        const Position p = testing::randomPosition(engine, 8 + n % 7);
        MemoReference reference;
        const int value = reference.value(p);
        for (const bool cutoff : {true, false}) {
            for (const std::size_t bytes : {std::size_t {1} << 20, std::size_t {32}}) {
                Searcher searcher(p, cutoff, bytes);
                for (const int offset : {-7, -1, 0, 1, 2, 9, 0, -1}) {
                    const int alpha = value + offset;
                    for (const int width : {1, 4}) {
                        const std::string what = "case " + std::to_string(n)
                            + (cutoff ? " with" : " without") + " the cutoff, "
                            + std::to_string(bytes) + " bytes, window from " + std::to_string(alpha)
                            + " width " + std::to_string(width);
                        const SearchValue result = searcher.node(p, alpha, alpha + width);
                        ASSERT_TRUE(result) << what;
                        expectFailSoft(*result, value, alpha, alpha + width, what);
                    }
                }
                EXPECT_EQ(searcher.node(p, -kInfinity, kInfinity), value) << "case " << n;
            }
        }
    }
}

} // namespace
} // namespace travolinde::solver
