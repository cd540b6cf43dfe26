#pragma once

// The plain reading of a position's value, for checking the solver: every pick tried, no
// pruning, no table, legs measured afresh.

#include "engine/distance.h"
#include "solver/position.h"

#include <algorithm>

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

} // namespace travolinde::testing
