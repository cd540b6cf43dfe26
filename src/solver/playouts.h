// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "solver/search_board.h"

#include <cstdint>

namespace travolinde::solver {

// Greedy playouts: both sides take their nearest free letter to the end. Cheap guesses for
// the search: a first value to centre its windows on, and a letter when it proved none.

// The value of such a playout from the position (mask, mover, other): positive favours the
// mover.
int greedyValue(const SearchBoard& board, std::uint32_t mask, int mover, int other);

// The mover's letter whose playout is best for it, -1 when nothing is free.
int greedyMove(const SearchBoard& board, std::uint32_t mask, int mover, int other);

} // namespace travolinde::solver
