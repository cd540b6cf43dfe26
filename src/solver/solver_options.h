// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "solver/search_clock.h"

#include <cstddef>
#include <cstdint>

namespace travolinde::solver {

// How a Solver searches (see solver.h); options switch the enhancements off, for measuring
// what each one pays.
struct SolverOptions {
    // Memory of the transposition table; the table takes the largest power of two that fits.
    // 256 MiB holds the first proof of a match (24 free letters) for a few percent more nodes
    // than 1 GiB, and the kernel zeroes a quarter of the pages: a whole match stays far below
    // 1 GiB of memory, and two solvers (MAESTRO against MAESTRO) too.
    std::size_t tableBytes = std::size_t {1} << 28;
    // MTD(f) around a guess; off, the root is searched with a full window.
    bool nullWindow = true;
    // Enhanced transposition cutoff: look the children up in the table before searching any.
    bool enhancedCutoff = true;
    // Cut a node whose static bounds on both sides' remaining metres decide the window.
    bool costBounds = false;
    // Threads of one search. Past one, the others search the same root over the shared table,
    // each steering clear of the nodes the others are in: the value stays exact, but which
    // of two equally good letters is named can change from run to run.
    int threads = 1;
    // Below this many free letters a search takes milliseconds and one thread does it,
    // whatever `threads` says.
    int parallelMinFree = 16;
    // When not zero, a search stops after about this many nodes of its first thread, as it
    // does when its time is up: with one thread, the same letters on every machine. Such a
    // search leaves out the enhanced cutoff's skip of letters proven no better than alpha
    // (see search.cpp): a stopped search's letter follows the very tree it searched, and the
    // letters recorded under budgets of nodes (the levels' behaviour signature, MAESTRO's
    // column of the solved boards) were made without the skip. Values stay exact either way.
    std::uint64_t nodeBudget = 0;
    // A new board empties the table but keeps its memory, for a caller that solves board
    // after board (records read back); off, the memory is given back and taken again.
    bool keepTableOnNewBoard = false;
    // What a budget of time is measured on; the time the program runs when null. It must
    // outlive the solver.
    const SearchClock* clock = nullptr;
};

} // namespace travolinde::solver
