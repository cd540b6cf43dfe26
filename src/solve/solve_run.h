// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run of travolinde-solve: which boards, where they go, and the loop that solves them.

#include "solve/board_solution.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace travolinde::solve {

// Board `board` (from 1) of a run with `seed`: the board the arena deals for its match
// board - 1 with the same seed. The one place that deals.
Match dealBoard(std::uint64_t seed, int board);

// A match at its start on the board of `cells`, as the arena would have dealt it.
Match matchOnCells(const std::array<Cell, kLetters>& cells);

struct RunOptions {
    std::uint64_t seed = 1;
    int boards = 1; // boards 1 to `boards`
    int shard = 1; // this process solves boards shard, shard + shards, ...
    int shards = 1;
    int letterCount = kLetters;
    Values values = Values::best;
    std::string output; // empty: standard output, with nothing to resume
    std::optional<double> budgetSeconds; // per board
    std::size_t tableMiB = 2048;
    int threads = 2;
    // Plain alpha-beta with the table: no null windows, no early look into the children.
    bool plainSearch = false;
    bool stats = false; // a line of time, nodes and memory per board on standard error
};

// The boards of the run this process solves, in order.
std::vector<int> shardBoards(const RunOptions& options);

// What an output file already holds for a run.
struct ExistingOutput {
    // Boards of this run's seed and letters, sound and on their deal, with the values the run
    // wants (a board with every value serves a run that wants the best).
    std::set<int> boards;
    // "riga N: why", for each broken line or line of another run; all are left as they are.
    std::vector<std::string> complaints;
    bool endsMidLine = false; // the last line has no line end
};

ExistingOutput scanOutput(std::istream& in, const RunOptions& options);

// The widest progress line: one column short of the narrowest terminal in use, so that the
// line never wraps and a carriage return always brings the cursor back to its start.
constexpr int kProgressColumns = 79;

// The progress line of a run, in plain ASCII, padded with blanks to kProgressColumns so that
// it covers whatever the line before it left: a bar, the boards done of the run's total, the
// time a board, the time left, and how long the board under way has taken.
std::string progressLine(int done, int total, double spent, double current);

// What the loop reports, on the main thread.
struct RunHooks {
    // Every second or so while a board is under way: boards done and to do in this run,
    // seconds on the boards done, seconds on the board under way.
    std::function<void(int done, int total, double spent, double current)> progress;
    // After each board: its line written, what it cost.
    std::function<void(const BoardSolution&, const SolveCost&)> solved;
};

// With Values::best on a whole board: the start letters the summary's rules name, MAESTRO's
// own among them (a second of its search), to be solved exactly; MAESTRO's in `maestro`.
std::vector<int> ruleLetters(const std::array<Cell, kLetters>& cells, int* maestro);

// Solves `boards` in order, handing each line to `write` whole; stops at the first line
// `write` refuses and returns false then.
bool solveBoards(const RunOptions& options, const std::vector<int>& boards,
    const std::function<bool(const std::string&)>& write, const RunHooks& hooks = {});

} // namespace travolinde::solve
