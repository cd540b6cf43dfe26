// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace travolinde::solver {

// What the table knows of one position: its value lies in [lower, upper], and `move` is the
// best letter found for it (kNoMove when none).
struct TableEntry {
    int lower = 0;
    int upper = 0;
    int move = 0;
};

// A fixed-size table of positions, each packed into one 64-bit word: the 36-bit key (free
// mask and both last letters), two 11-bit bounds and a 5-bit move. Four words make a bucket,
// half a cache line, that a key's hash picks; a new position replaces the entry that is empty,
// no longer reachable from the current root, or holds the fewest free letters (the cheapest to
// redo). (Buckets grouped by the siblings' shared part were tried and measured slower: see the
// solver's README.)
// Memory is taken only at the first store (or by touch()) and released by clear(), so an idle
// solver costs nothing and the pages of a fresh table are only touched as the search fills
// them, unless touch() wrote them ahead.
//
// Several threads may probe and store at once once the memory is taken (reserve()): each
// word is read and written whole, and every word holds true bounds of its own key, so a
// race can lose what one thread learnt but never mix two positions.
class TranspositionTable {
public:
    static constexpr int kNoMove = 31;
    // Bounds outside every possible value, for "nothing known on this side".
    static constexpr int kNoLower = -1024;
    static constexpr int kNoUpper = 1023;

    // The least memory reserve() settles for when the system cannot give the size asked.
    static constexpr std::size_t kFloorBytes = std::size_t {4} << 20;

    explicit TranspositionTable(std::size_t bytes);

    // Buckets of four entries.
    static constexpr std::size_t kBucketBytes = 32;

    // The largest power-of-two number of buckets within the asked size (at least one).
    std::size_t capacityBytes() const { return bucketCount_ * sizeof(Bucket); }
    // Where `key` is kept: its bucket, counted from the table's first.
    std::size_t bucketOf(std::uint64_t key) const { return index(key); }

    // `Shared`: other threads may be at the table too. Two threads that store a new position
    // at once may each give it a word of the bucket; a probe takes the tightest bounds of all
    // the words of its key, and the next store of the key keeps them in one word.
    template <bool Shared = false> bool probe(std::uint64_t key, TableEntry& entry) const;
    // Takes the memory now, if not taken yet; then stores never take it. When the system
    // refuses the size, takes half as much, and so on down to kFloorBytes; below that it
    // throws std::bad_alloc. The table keeps the size it got.
    void reserve();
    // Takes the memory (see reserve()) and writes every page of it, so that the first search
    // does not wait on the system handing out fresh zeroed pages; what the table holds stays.
    // Ends early once `stop`, when given, is raised. No probe or store may run meanwhile.
    void touch(const StopRequest* stop = nullptr);
    // Starts bringing the bucket of `key` into the cache, for a probe soon after.
    void prefetch([[maybe_unused]] std::uint64_t key) const
    {
#if defined(__GNUC__)
        if (buckets_)
            __builtin_prefetch(&buckets_[index(key)]);
#endif
    }
    // Stores the bounds of `key`, tightening what is already known of the same key. `root`
    // is the free mask of the position being solved: entries with a letter outside it belong
    // to an earlier move and go first.
    template <bool Shared = false>
    void store(std::uint64_t key, int lower, int upper, int move, std::uint32_t root);
    // Gives the memory back; the next store takes it again.
    void clear();
    // Forgets every entry but keeps the memory, its pages already mapped: far cheaper than
    // clear() and a fresh table when the next search follows at once.
    void wipe();

private:
    // Aligned, so a bucket never straddles two cache lines: a probe costs one trip to memory.
    struct alignas(kBucketBytes) Bucket {
        std::uint64_t words[4];
    };
    static_assert(sizeof(Bucket) == kBucketBytes);
    friend struct TranspositionTableTestAccess;
    // Writes an entry into one given word of the key's bucket, for the tests of what the
    // table does with a position that two threads stored side by side.
    void place(std::uint64_t key, int word, int lower, int upper, int move);
    // Derives the bucket count's shift from bucketCount_.
    void setShape();
    struct FreeDeleter {
        void operator()(void* memory) const;
    };

    std::size_t index(std::uint64_t key) const
    {
        // Two shifts, as one shift by 64 is undefined for a single-bucket table.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 1 >> (shift_ - 1));
    }

    std::size_t bucketCount_ = 1;
    // 64 less the bits of the bucket count.
    int shift_ = 64;
    // calloc's block, two buckets larger than the table so that the buckets can start on a
    // cache line inside it.
    std::unique_ptr<void, FreeDeleter> memory_;
    Bucket* buckets_ = nullptr;
};

} // namespace travolinde::solver
