#pragma once

// The plain reading of a position's value, for checking the solver: every pick tried, no
// pruning, no table, legs measured afresh.

#include "engine/distance.h"
#include "solver/position.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace travolinde::testing {

inline int referenceLeg(const solver::Position& p, int from, int to)
{
    if (from == solver::kNoLetter)
        return 0;
    return legMetres(p.cells[from].row, p.cells[from].col, p.cells[to].row, p.cells[to].col);
}

// The other side's metres still to come minus the mover's, under best play by both.
inline int referenceValue(const solver::Position& p)
{
    if (p.freeMask == 0)
        return 0;
    int best = -100000;
    for (int i = 0; i < kLetters; ++i) {
        if ((p.freeMask >> i & 1u) == 0)
            continue;
        solver::Position next = p;
        next.freeMask &= ~(1u << i);
        next.moverLast = p.otherLast;
        next.otherLast = i;
        best = std::max(best, -referenceLeg(p, p.moverLast, i) - referenceValue(next));
    }
    return best;
}

// The position after the mover takes letter i.
inline solver::Position afterPick(const solver::Position& p, int i)
{
    solver::Position next = p;
    next.freeMask &= ~(1u << i);
    next.moverLast = p.otherLast;
    next.otherLast = i;
    return next;
}

// The same plain reading, each position of one board worked out once: quick enough for
// positions of 14 free letters.
class MemoReference {
public:
    int value(const solver::Position& p)
    {
        if (p.freeMask == 0)
            return 0;
        const std::uint64_t key
            = p.freeMask | std::uint64_t(p.moverLast) << 26 | std::uint64_t(p.otherLast) << 31;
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
};

} // namespace travolinde::testing
