// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/position.h"
#include "solver/transposition_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace travolinde::solver {

// Reads the words of a bucket as they lie, for the tests of what one bucket holds.
struct TranspositionTableTestAccess {
    static int wordsHolding(const TranspositionTable& table, std::uint64_t key)
    {
        int count = 0;
        for (std::uint64_t word : table.buckets_[table.bucketOf(key)].words)
            count += word != 0 && (word & ((std::uint64_t {1} << 36) - 1)) == key;
        return count;
    }
    static void place(
        TranspositionTable& table, std::uint64_t key, int word, int lower, int upper, int move)
    {
        table.place(key, word, lower, upper, move);
    }
};

namespace {

using Table = TranspositionTable;
using Access = TranspositionTableTestAccess;

// A table of sixteen buckets, where keys of one bucket are quick to find.
constexpr std::size_t kSmallTableBytes = 16 * Table::kBucketBytes;

std::uint32_t randomMask(std::mt19937_64& engine, int free)
{
    std::uint32_t mask = 0;
    while (std::popcount(mask) < free)
        mask |= 1u << (engine() % kLetters);
    return mask;
}

// Keys of one bucket of a small table, `free` free letters each (mover and other fixed).
std::vector<std::uint64_t> keysOfOneBucket(const Table& table, const std::vector<int>& frees)
{
    std::mt19937_64 engine(11);
    const std::size_t bucket = table.bucketOf(positionKey(randomMask(engine, frees[0]), 3, 4));
    std::vector<std::uint64_t> keys;
    for (int free : frees) {
        std::uint64_t key;
        do
            key = positionKey(randomMask(engine, free) & ~(1u << 3 | 1u << 4), 3, 4);
        while (table.bucketOf(key) != bucket || std::popcount(key & kAllLetters) != free);
        keys.push_back(key);
    }
    return keys;
}

// A full bucket gives up first an entry no longer reachable from the root (a letter of it is
// taken already), else the entry with the fewest free letters, the cheapest to work out again.
TEST(TranspositionTable, AFullBucketEvictsTheUnreachableThenTheSmallest)
{
    struct Case {
        const char* name;
        std::vector<int> frees; // four stored, then a fifth
        bool firstUnreachable; // the fifth's root leaves out a letter of the first one
        int evicted; // which of the four goes
    };
    const Case cases[] = {
        {"fewest free letters", {10, 12, 8, 14, 9}, false, 2},
        {"fewest free letters, stored first", {7, 12, 8, 14, 20}, false, 0},
        {"unreachable before fewest", {18, 12, 8, 14, 9}, true, 0},
    };
    for (const Case& c : cases) {
        Table table(kSmallTableBytes);
        const auto keys = keysOfOneBucket(table, c.frees);
        std::uint32_t root = kAllLetters;
        if (c.firstUnreachable)
            root &= ~(1u << std::countr_zero(static_cast<std::uint32_t>(keys[0])));
        for (int k = 0; k < 4; ++k)
            table.store(keys[k], -k, k, k, kAllLetters);
        table.store(keys[4], -4, 4, 4, root);
        for (int k = 0; k < 5; ++k) {
            TableEntry known;
            EXPECT_EQ(table.probe(keys[k], known), k != c.evicted) << c.name << ", key " << k;
        }
    }
}

// Two threads that store one new position at once may each give it a word of the bucket.
// The second word must not be shadowed by the first: a probe applies both, the move of the
// one that has a move included, and the next store of the position leaves one word; a later
// store with no move keeps the move known.
TEST(TranspositionTable, APositionInTwoWordsGivesTheBoundsOfBoth)
{
    Table table(std::size_t {1} << 20);
    const std::uint64_t key = positionKey(0x3F00FF, 2, 9);
    Access::place(table, key, 0, -5, Table::kNoUpper, Table::kNoMove);
    Access::place(table, key, 2, Table::kNoLower, 3, 7);
    TableEntry both;
    ASSERT_TRUE(table.probe<true>(key, both));
    EXPECT_EQ(both.lower, -5);
    EXPECT_EQ(both.upper, 3);
    EXPECT_EQ(both.move, 7);
    table.store<true>(key, -4, Table::kNoUpper, 1, kAllLetters);
    EXPECT_EQ(Access::wordsHolding(table, key), 1);
    TableEntry known;
    ASSERT_TRUE(table.probe(key, known));
    EXPECT_EQ(known.lower, -4);
    EXPECT_EQ(known.upper, 3);
    EXPECT_EQ(known.move, 1);
    table.store<true>(key, Table::kNoLower, Table::kNoUpper, Table::kNoMove, kAllLetters);
    ASSERT_TRUE(table.probe(key, known));
    EXPECT_EQ(known.move, 1);
}

// A node's children are read and written through their siblings' region: every child's
// bucket there must be the one its own key's probe and store find, in a table of regions and
// in tables smaller than one region.
TEST(TranspositionTable, EveryChildLivesWhereItsOwnKeyLeads)
{
    std::mt19937_64 engine(5);
    for (const std::size_t bytes :
        {std::size_t {1} << 20, 4 * Table::kBucketBytes, Table::kBucketBytes}) {
        Table table(bytes);
        table.reserve();
        for (int n = 0; n < 2000; ++n) {
            const std::uint32_t mask = randomMask(engine, 2 + n % 20);
            // The other side's last letter, or none; the mover's is not free.
            const int other = n % 7 == 0 ? kNoLetter : static_cast<int>(engine() % kLetters);
            if (other != kNoLetter && (mask >> other & 1u) != 0)
                continue;
            const Table::Siblings children = table.siblingsOf(mask, other);
            for (std::uint32_t m = mask; m != 0; m &= m - 1) {
                const int x = std::countr_zero(m);
                const std::uint64_t child = positionKey(mask & ~(1u << x), other, x);
                ASSERT_EQ(children.bucketOf(x), table.bucketFor(child))
                    << bytes << " bytes, mask " << mask << " letter " << x;
            }
        }
    }
}

// Two threads storing the same positions at once, one their lower bounds and one their upper
// bounds: afterwards no position holds a bound it was not given, two words of one position
// are read together, and the next store leaves one word. Run under ThreadSanitizer
// with the other threaded tests.
TEST(TranspositionTable, TwoThreadsStoringOnePositionLeaveItsTightestBounds)
{
    Table table(std::size_t {1} << 20);
    std::mt19937_64 engine(8);
    std::vector<std::uint64_t> keys;
    std::set<std::size_t> taken;
    while (keys.size() < 64) {
        const std::uint64_t key = positionKey(randomMask(engine, 12), kNoLetter, kNoLetter);
        if (taken.insert(table.bucketOf(key)).second)
            keys.push_back(key);
    }
    table.reserve();
    for (int round = 0; round < 300; ++round) {
        table.wipe();
        std::thread lower([&] {
            for (std::size_t k = 0; k < keys.size(); ++k)
                table.store<true>(keys[k], -static_cast<int>(k), Table::kNoUpper, 1, kAllLetters);
        });
        std::thread upper([&] {
            for (std::size_t k = 0; k < keys.size(); ++k)
                table.store<true>(keys[k], Table::kNoLower, static_cast<int>(k), 2, kAllLetters);
        });
        lower.join();
        upper.join();
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // The table takes no lock, so of two stores that meet in one word the later may
            // overwrite the earlier: a bound may be lost, never invented or mixed with another
            // position's. Where both stores found a word of their own, the probe gives both.
            const int lowerStored = -static_cast<int>(k);
            const int upperStored = static_cast<int>(k);
            const int words = Access::wordsHolding(table, keys[k]);
            ASSERT_LE(words, 2) << "round " << round;
            TableEntry known;
            ASSERT_TRUE(table.probe<true>(keys[k], known));
            ASSERT_TRUE(known.lower == lowerStored || known.lower == Table::kNoLower)
                << "round " << round << ": " << known.lower;
            ASSERT_TRUE(known.upper == upperStored || known.upper == Table::kNoUpper)
                << "round " << round << ": " << known.upper;
            if (words == 2) {
                ASSERT_EQ(known.lower, lowerStored) << "round " << round;
                ASSERT_EQ(known.upper, upperStored) << "round " << round;
            }
            // The next store of the position leaves it in one word.
            table.store<true>(keys[k], lowerStored, Table::kNoUpper, 1, kAllLetters);
            ASSERT_EQ(Access::wordsHolding(table, keys[k]), 1) << "round " << round;
        }
    }
}

} // namespace
} // namespace travolinde::solver
