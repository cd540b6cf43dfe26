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

constexpr std::size_t kCacheLine = 64;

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
    regionBuckets_ = static_cast<std::uint32_t>(std::min<std::size_t>(bucketCount_, 16));
    regionShift_ = 64 - std::countr_zero(bucketCount_ / regionBuckets_);
}

template <bool Shared> bool TranspositionTable::probe(std::uint64_t key, TableEntry& entry) const
{
    // The one key that is 0, no free letter and both sides on letter 0, is never a position.
    if (!buckets_ || key == 0)
        return false;
    return probeBucket<Shared>(*bucketFor(key), key, entry);
}

template <bool Shared>
void TranspositionTable::store(
    std::uint64_t key, int lower, int upper, int move, std::uint32_t root)
{
    reserve();
    storeBucket<Shared>(*bucketFor(key), key, lower, upper, move, root);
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
