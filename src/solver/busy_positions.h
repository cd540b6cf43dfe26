// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace travolinde::solver {

// The positions some thread is searching, by table key, while several threads search one
// root together: a thread that finds a child busy tries its other letters first, as the busy
// one's value most likely lands in the table by then. A slot holds one key; two keys that
// share a slot only cost a thread a less useful order, never a wrong value.
class BusyPositions {
public:
    BusyPositions()
        : slots_(std::make_unique<std::uint64_t[]>(kSlots))
    {
    }

    bool isBusy(std::uint64_t key) const
    {
        return std::atomic_ref<std::uint64_t>(slots_[slot(key)]).load(std::memory_order_relaxed)
            == key;
    }
    void mark(std::uint64_t key)
    {
        std::atomic_ref<std::uint64_t>(slots_[slot(key)]).store(key, std::memory_order_relaxed);
    }
    void unmark(std::uint64_t key)
    {
        std::atomic_ref<std::uint64_t>(slots_[slot(key)])
            .compare_exchange_strong(key, 0, std::memory_order_relaxed);
    }

private:
    static constexpr int kBits = 16;
    static constexpr std::size_t kSlots = std::size_t {1} << kBits;

    static std::size_t slot(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    }

    std::unique_ptr<std::uint64_t[]> slots_;
};

} // namespace travolinde::solver
