// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads.h"

#include <algorithm>
#include <atomic>
#include <bit>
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
// half a cache line. The buckets come in regions of sixteen, eight adjacent cache lines: a
// key's region is hashed from what it shares with its siblings (the free mask with its other
// side's last letter put back, and its mover's last letter), and its bucket inside the region
// chosen by that last letter, so that the children of one node lie side by side and the
// enhanced cutoff's sweep over them asks memory for eight lines, not one for each child. The
// whole key stays in the entry. A new position replaces the entry that is empty, no longer
// reachable from the current root, or holds the fewest free letters (the cheapest to redo).
// Memory is taken only at the first store, by reserve() (which the solver calls before a
// search) or by touch(), and released by clear(), so an idle solver costs nothing and the
// pages of a fresh table are only touched as the search fills them, unless touch() wrote them
// ahead.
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
    void prefetch(std::uint64_t key) const
    {
        if (buckets_)
            prefetchBucket(&buckets_[index(key)]);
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

    // Aligned, so a bucket never straddles two cache lines: a probe costs one trip to memory.
    struct alignas(kBucketBytes) Bucket {
        std::uint64_t words[4];
    };
    static_assert(sizeof(Bucket) == kBucketBytes);

    // The search's own path, once the memory is taken (reserve()): no look at whether it is,
    // and a key's bucket found once, asked for from memory, then read or written.
    const Bucket* bucketFor(std::uint64_t key) const { return &buckets_[index(key)]; }
    Bucket* bucketFor(std::uint64_t key) { return &buckets_[index(key)]; }
    static void prefetchBucket([[maybe_unused]] const Bucket* bucket)
    {
#if defined(__GNUC__)
        __builtin_prefetch(bucket);
#endif
    }
    // probe() and store() on the key's bucket. A stored key is never 0 (its free mask has at
    // least one letter), so an empty word, all zeros, never matches one: no test for it.
    template <bool Shared>
    static bool probeBucket(const Bucket& bucket, std::uint64_t key, TableEntry& entry);
    template <bool Shared>
    static void storeBucket(
        Bucket& bucket, std::uint64_t key, int lower, int upper, int move, std::uint32_t root);

private:
    static constexpr int kKeyBits = 36;
    static constexpr std::uint64_t kKeyMask = (std::uint64_t {1} << kKeyBits) - 1;
    static constexpr int kLowerShift = 36;
    static constexpr int kUpperShift = 47;
    static constexpr int kMoveShift = 58;
    static constexpr std::uint64_t kBoundMask = 0x7FF;
    static constexpr int kBoundOffset = 1024;
    static constexpr std::uint32_t kFreeMaskBits = (1u << 26) - 1;

    static std::uint64_t pack(std::uint64_t key, int lower, int upper, int move)
    {
        return key | static_cast<std::uint64_t>(lower + kBoundOffset) << kLowerShift
            | static_cast<std::uint64_t>(upper + kBoundOffset) << kUpperShift
            | static_cast<std::uint64_t>(move) << kMoveShift;
    }
    static TableEntry unpack(std::uint64_t word)
    {
        return {static_cast<int>(word >> kLowerShift & kBoundMask) - kBoundOffset,
            static_cast<int>(word >> kUpperShift & kBoundMask) - kBoundOffset,
            static_cast<int>(word >> kMoveShift & 31)};
    }
    // A word is read and written whole; with one thread, plain access lets the compiler
    // combine the reads of a bucket.
    template <bool Shared> static std::uint64_t load(const std::uint64_t& word)
    {
        if constexpr (Shared)
            return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(word))
                .load(std::memory_order_relaxed);
        else
            return word;
    }
    template <bool Shared> static void save(std::uint64_t& word, std::uint64_t value)
    {
        if constexpr (Shared)
            std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
        else
            word = value;
    }
    // The free letters of a stored word, counted in a few instructions on every machine:
    // std::popcount is a call into the compiler's library where the build cannot assume the
    // processor's own instruction, and the store counts up to four words a node.
    static int freeLettersOf(std::uint64_t word)
    {
        std::uint32_t v = static_cast<std::uint32_t>(word) & kFreeMaskBits;
#if defined(__POPCNT__) || defined(__wasm__)
        return std::popcount(v);
#else
        v = v - (v >> 1 & 0x55555555u);
        v = (v & 0x33333333u) + (v >> 2 & 0x33333333u);
        return static_cast<int>(((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u >> 24);
#endif
    }

    friend struct TranspositionTableTestAccess;
    // Writes an entry into one given word of the key's bucket, for the tests of what the
    // table does with a position that two threads stored side by side.
    void place(std::uint64_t key, int word, int lower, int upper, int move);
    // Derives the bucket count's shift from bucketCount_.
    void setShape();
    struct FreeDeleter {
        void operator()(void* memory) const;
    };

public:
    // The buckets of the children of one node: taking letter x from (free F, mover's last m,
    // other's last o) gives (F less x, o, x), so all the children share F and o, and a
    // region of buckets, hashed from those, holds them, the bucket inside it chosen by x.
    struct Siblings {
        Bucket* region;
        std::uint32_t turn;
        std::uint32_t last;
        Bucket* bucketOf(int letter) const
        {
            return region + ((static_cast<std::uint32_t>(letter) + turn) & last);
        }
    };
    Siblings siblingsOf(std::uint32_t parentMask, int parentOther) const
    {
        const std::uint64_t hash = regionHash(parentMask, parentOther);
        return {buckets_ + regionStart(hash), regionTurn(hash), regionBuckets_ - 1};
    }
    // The cache lines of a region.
    int regionLines() const
    {
        return static_cast<int>((regionBuckets_ + 1) / 2);
    }

private:
    static std::uint64_t regionHash(std::uint32_t parentMask, int parentOther)
    {
        return (parentMask | static_cast<std::uint64_t>(parentOther) << 27) * 0x9E3779B97F4A7C15ull;
    }
    std::size_t regionStart(std::uint64_t hash) const
    {
        // Two shifts, as one shift by 64 is undefined for a table of a single region.
        return static_cast<std::size_t>(hash >> 1 >> (regionShift_ - 1)) * regionBuckets_;
    }
    static std::uint32_t regionTurn(std::uint64_t hash)
    {
        return static_cast<std::uint32_t>(hash >> 20);
    }
    std::size_t index(std::uint64_t key) const
    {
        // The region of the key's siblings: its free mask with its other side's last letter
        // put back (a bit past the letters for "none"), and its mover's last letter.
        const auto mask = static_cast<std::uint32_t>(key) & kFreeMaskBits;
        const int mover = static_cast<int>(key >> 26 & 31);
        const int other = static_cast<int>(key >> 31 & 31);
        const std::uint64_t hash = regionHash(mask | std::uint32_t {1} << other, mover);
        return regionStart(hash)
            + ((static_cast<std::uint32_t>(other) + regionTurn(hash)) & (regionBuckets_ - 1));
    }

    std::size_t bucketCount_ = 1;
    // Buckets a region (16, fewer in a smaller table) and 64 less the bits of the count of
    // regions.
    std::uint32_t regionBuckets_ = 1;
    int regionShift_ = 64;
    // calloc's block, two buckets larger than the table so that the buckets can start on a
    // cache line inside it.
    std::unique_ptr<void, FreeDeleter> memory_;
    Bucket* buckets_ = nullptr;
};

template <bool Shared>
inline bool TranspositionTable::probeBucket(
    const Bucket& bucket, std::uint64_t key, TableEntry& entry)
{
    bool found = false;
    for (const std::uint64_t& slot : bucket.words) {
        const std::uint64_t word = load<Shared>(slot);
        if ((word & kKeyMask) != key)
            continue;
        const TableEntry known = unpack(word);
        // One thread alone never stores a position twice (its store finds the word it
        // stored), and a word left twice by threads before is merged by the next store.
        if (!Shared) {
            entry = known;
            return true;
        }
        if (!found) {
            entry = known;
            found = true;
            continue;
        }
        // The same position in a second word, stored by another thread at the same time:
        // both hold true bounds, so both apply.
        entry.lower = std::max(entry.lower, known.lower);
        entry.upper = std::min(entry.upper, known.upper);
        if (entry.move == kNoMove)
            entry.move = known.move;
    }
    return found;
}

template <bool Shared>
inline void TranspositionTable::storeBucket(
    Bucket& bucket, std::uint64_t key, int lower, int upper, int move, std::uint32_t root)
{
    std::uint64_t* victim = nullptr;
    std::uint64_t* own = nullptr;
    int victimFree = 64;
    for (std::uint64_t& slot : bucket.words) {
        const std::uint64_t word = load<Shared>(slot);
        if ((word & kKeyMask) == key) {
            const TableEntry known = unpack(word);
            lower = std::max(lower, known.lower);
            upper = std::min(upper, known.upper);
            if (move == kNoMove)
                move = known.move;
            // A second word of the key (two threads stored it at once) is merged into the
            // first and emptied, so the bucket keeps one word a position.
            if (own)
                save<Shared>(slot, 0);
            else
                own = &slot;
            continue;
        }
        // An empty word, or one no longer reachable from the root, goes first; else the one
        // with the fewest free letters, the cheapest to search again.
        const int free
            = (word == 0 || (static_cast<std::uint32_t>(word) & kFreeMaskBits & ~root) != 0)
            ? -1
            : freeLettersOf(word);
        if (free < victimFree) {
            victimFree = free;
            victim = &slot;
        }
    }
    save<Shared>(own ? *own : *victim, pack(key, lower, upper, move));
}

} // namespace travolinde::solver
