#pragma once

// The plain reading of a position's value, for checking the solver: every pick tried, no
// pruning, no table, legs measured afresh.

#include "engine/distance.h"
#include "engine/position.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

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
// positions of 14 free letters.
class MemoReference {
public:
    int value(const Position& p)
    {
        if (p.freeMask == 0)
            return 0;
        const auto key = std::tuple(p.freeMask, p.moverLast, p.otherLast);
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
    std::map<std::tuple<std::uint32_t, int, int>, int> values_;
};

} // namespace travolinde::testing
