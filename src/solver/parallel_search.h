// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "solver/mtdf.h"

#include <optional>

namespace travolinde::solver {

// What the threads of one solve found at the root.
struct RootSearch {
    // What the calling thread proved, and its best completed letter when a full-window
    // search of its was stopped.
    RootBounds main;
    RootResult partial {-kInfinity, -1};
    // What the first thread to end its search proved of the root, if one did.
    std::optional<RootBounds> proof;
    // The nodes of all threads.
    std::uint64_t nodes = 0;
};

// MTD(f) on the calling thread and on `helpers` more (none unless `Parallel`), all over the
// same table from the same guess, each steering clear of the positions the others are in;
// with `testBeta`, the null-window test of the root against it (testRoot) in place of MTD(f).
// The first thread to prove the root stops the others; a stop from outside or the main
// thread's limits stop all. Every helper is joined before this returns or throws; helpers the
// system cannot give are done without. Set up the table's memory before (reserve()).
template <bool Parallel>
RootSearch searchTogether(const SearchContext& context, SearchLimits& limits, int helpers,
    std::uint32_t mask, int mover, int other, int guess, std::optional<int> testBeta = {});

} // namespace travolinde::solver
