// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/transposition_table.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <memory>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace travolinde::solver {

namespace {

constexpr int kKeyBits = 36;
constexpr std::uint64_t kKeyMask = (std::uint64_t {1} << kKeyBits) - 1;
constexpr int kLowerShift = 36;
constexpr int kUpperShift = 47;
constexpr int kMoveShift = 58;
constexpr std::uint64_t kBoundMask = 0x7FF;
constexpr int kBoundOffset = 1024;
constexpr std::uint32_t kFreeMaskBits = (1u << 26) - 1;
constexpr std::size_t kCacheLine = 64;

std::uint64_t pack(std::uint64_t key, int lower, int upper, int move)
{
    return key | static_cast<std::uint64_t>(lower + kBoundOffset) << kLowerShift
        | static_cast<std::uint64_t>(upper + kBoundOffset) << kUpperShift
        | static_cast<std::uint64_t>(move) << kMoveShift;
}

TableEntry unpack(std::uint64_t word)
{
    return {static_cast<int>(word >> kLowerShift & kBoundMask) - kBoundOffset,
        static_cast<int>(word >> kUpperShift & kBoundMask) - kBoundOffset,
        static_cast<int>(word >> kMoveShift & 31)};
}

// A word is read and written whole; with one thread, plain access lets the compiler combine
// the reads of a bucket.
template <bool Shared> std::uint64_t load(const std::uint64_t& word)
{
    if constexpr (Shared)
        return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(word))
            .load(std::memory_order_relaxed);
    else
        return word;
}

template <bool Shared> void save(std::uint64_t& word, std::uint64_t value)
{
    if constexpr (Shared)
        std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
    else
        word = value;
}

std::uint32_t freeMaskOf(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word) & kFreeMaskBits;
}

// Every probe lands on a random bucket, so with small pages nearly every probe also misses
// the address cache; large pages cut those misses. Only the whole large pages inside the
// block are advised, and a system that refuses keeps the small ones.
void adviseHugePages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t kHugePage = std::uintptr_t {1} << 21;
    const std::uintptr_t first
        = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHugePage - 1);
    if (first < end)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

} // namespace

void TranspositionTable::FreeDeleter::operator()(void* memory) const
{
    std::free(memory);
}

TranspositionTable::TranspositionTable(std::size_t bytes)
{
    while (bucketCount_ * 2 * sizeof(Bucket) <= bytes)
        bucketCount_ *= 2;
    setShape();
}

void TranspositionTable::setShape()
{
    shift_ = 64 - std::countr_zero(bucketCount_);
}

template <bool Shared> bool TranspositionTable::probe(std::uint64_t key, TableEntry& entry) const
{
    if (!buckets_)
        return false;
    const Bucket& bucket = buckets_[index(key)];
    bool found = false;
    for (const std::uint64_t& slot : bucket.words) {
        const std::uint64_t word = load<Shared>(slot);
        if ((word & kKeyMask) != key || word == 0)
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
void TranspositionTable::store(
    std::uint64_t key, int lower, int upper, int move, std::uint32_t root)
{
    reserve();
    Bucket& bucket = buckets_[index(key)];
    std::uint64_t* victim = nullptr;
    std::uint64_t* own = nullptr;
    int victimFree = 64;
    for (std::uint64_t& slot : bucket.words) {
        const std::uint64_t word = load<Shared>(slot);
        if (word != 0 && (word & kKeyMask) == key) {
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
        const int free
            = (word == 0 || (freeMaskOf(word) & ~root) != 0) ? -1 : std::popcount(freeMaskOf(word));
        if (free < victimFree) {
            victimFree = free;
            victim = &slot;
        }
    }
    save<Shared>(own ? *own : *victim, pack(key, lower, upper, move));
}

void TranspositionTable::place(std::uint64_t key, int word, int lower, int upper, int move)
{
    reserve();
    buckets_[index(key)].words[word] = pack(key, lower, upper, move);
}

template bool TranspositionTable::probe<false>(std::uint64_t, TableEntry&) const;
template bool TranspositionTable::probe<true>(std::uint64_t, TableEntry&) const;
template void TranspositionTable::store<false>(std::uint64_t, int, int, int, std::uint32_t);
template void TranspositionTable::store<true>(std::uint64_t, int, int, int, std::uint32_t);

void TranspositionTable::reserve()
{
    if (buckets_)
        return;
    // calloc hands back zeroed pages that the system maps only when first written. A system
    // that cannot give the whole size gets asked for half, down to the floor: a smaller table
    // costs time, never exactness.
    void* memory = std::calloc(bucketCount_ + 2, sizeof(Bucket));
    while (!memory && bucketCount_ * sizeof(Bucket) > kFloorBytes) {
        bucketCount_ /= 2;
        setShape();
        memory = std::calloc(bucketCount_ + 2, sizeof(Bucket));
    }
    if (!memory)
        throw std::bad_alloc();
    memory_.reset(memory);
    // Buckets start on a cache line, so that a bucket never straddles two.
    std::size_t space = (bucketCount_ + 2) * sizeof(Bucket);
    buckets_ = static_cast<Bucket*>(
        std::align(kCacheLine, bucketCount_ * sizeof(Bucket), memory, space));
    adviseHugePages(buckets_, bucketCount_ * sizeof(Bucket));
}

void TranspositionTable::touch(const StopRequest* stop)
{
    reserve();
    // One word a small page; rewriting a word with itself keeps what it holds.
    constexpr std::size_t kPageWords = 4096 / sizeof(std::uint64_t);
    constexpr std::size_t kBatchWords = kPageWords * 256;
    auto* words = reinterpret_cast<volatile std::uint64_t*>(buckets_);
    const std::size_t count = bucketCount_ * sizeof(Bucket) / sizeof(std::uint64_t);
    for (std::size_t batch = 0; batch < count; batch += kBatchWords) {
        if (stop && stop->requested())
            return;
        const std::size_t end = std::min(count, batch + kBatchWords);
        for (std::size_t w = batch; w < end; w += kPageWords)
            words[w] = words[w];
    }
}

void TranspositionTable::wipe()
{
    if (buckets_)
        std::fill_n(buckets_, bucketCount_, Bucket {});
}

void TranspositionTable::clear()
{
    memory_.reset();
    buckets_ = nullptr;
}

} // namespace travolinde::solver
