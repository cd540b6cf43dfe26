// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain reading of a position's value, for checking the solver: every pick tried, no
// pruning, no table, legs measured afresh.

#include "engine/distance.h"
#include "engine/position.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace travolinde::testing {

inline int referenceLeg(const Position& p, int from, int to)
{
    if (from == kNoLetter)
        return 0;
    return legMetres(p.cells[from].row, p.cells[from].col, p.cells[to].row, p.cells[to].col);
}

// The position after the mover takes letter i.
inline Position afterPick(const Position& p, int i)
{
    Position next = p;
    next.freeMask &= ~(1u << i);
    next.moverLast = p.otherLast;
    next.otherLast = i;
    return next;
}

// The other side's metres still to come minus the mover's, under best play by both.
inline int referenceValue(const Position& p)
{
    if (p.freeMask == 0)
        return 0;
    int best = -100000;
    for (int i = 0; i < kLetters; ++i)
        if (p.freeMask >> i & 1u)
            best = std::max(
                best, -referenceLeg(p, p.moverLast, i) - referenceValue(afterPick(p, i)));
    return best;
}

// The same plain reading, each position of one board worked out once: quick enough for
// positions of 14 free letters, and for 16 once per board. A position on another board
// starts it afresh.
class MemoReference {
public:
    int value(const Position& p)
    {
        if (p.cells != cells_) {
            values_.clear();
            cells_ = p.cells;
        }
        if (p.freeMask == 0)
            return 0;
        // A packing of its own, not the solver's table key.
        const std::uint64_t key = (std::uint64_t {p.freeMask} * (kNoLetter + 1)
                                      + static_cast<std::uint64_t>(p.moverLast))
                * (kNoLetter + 1)
            + static_cast<std::uint64_t>(p.otherLast);
        if (const auto known = values_.find(key); known != values_.end())
            return known->second;
        int best = -100000;
        for (int i = 0; i < kLetters; ++i)
            if (p.freeMask >> i & 1u)
                best = std::max(best, -referenceLeg(p, p.moverLast, i) - value(afterPick(p, i)));
        values_.emplace(key, best);
        return best;
    }

private:
    std::unordered_map<std::uint64_t, int> values_;
    std::array<Cell, kLetters> cells_ {};
};

} // namespace travolinde::testing
