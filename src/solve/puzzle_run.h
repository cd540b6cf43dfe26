// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// travolinde-solve --puzzles: a set of puzzles of perfect play as JSON lines, from the
// matches the batch's level pairings play on the run's boards.

#include "puzzles/puzzle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace travolinde::solve {

struct PuzzleRunOptions {
    std::uint64_t seed = 1;
    int count = 100;
    // Workers, each with a solver and a table of its own, on matches of their own.
    int threads = 2;
    std::size_t tableMiB = 64;
    // What makes a position a puzzle; the command line keeps the usual rules.
    puzzles::PuzzleRules rules;
};

// Writes `count` puzzles, one line each with its line end, in the order of the run's boards,
// the same lines for the same seed however many threads find them. Stops at the first line
// `write` refuses and returns false then.
bool writePuzzles(
    const PuzzleRunOptions& options, const std::function<bool(const std::string&)>& write);

} // namespace travolinde::solve
