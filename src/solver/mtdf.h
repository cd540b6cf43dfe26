// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "solver/search.h"

namespace travolinde::solver {

// What one thread proved of the root: its value lies in [lower, upper], and `move` reaches
// the lower bound (-1 while nothing vouches for one). `guess` is where the last window stood.
struct RootBounds {
    int lower = -kInfinity;
    int upper = kInfinity;
    int move = -1;
    int guess = 0;
    bool proven = false;
};

// MTD(f): null-window searches of the root around `guess`, each moving one bound, until the
// bounds meet; with `nullWindow` off, one full-window search. A stopped search returns the
// bounds proven by then.
template <bool Parallel>
RootBounds mtdf(
    Search<Parallel>& search, std::uint32_t mask, int mover, int other, int guess, bool nullWindow);

// One null-window search of the root: whether its value is at least `beta`. Fail-soft, so
// the bound it moves may pass `beta`: `lower` (with its move) when the value is at least
// `beta`, `upper` otherwise. Stopped first, nothing is proven.
template <bool Parallel>
RootBounds testRoot(Search<Parallel>& search, std::uint32_t mask, int mover, int other, int beta);

} // namespace travolinde::solver
