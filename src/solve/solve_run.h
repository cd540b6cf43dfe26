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

std::array<Cell, kLetters> cellsOf(const Match& match);

// A match at its start on the board of `cells`, as the arena would have dealt it.
Match matchOnCells(const std::array<Cell, kLetters>& cells);

struct RunOptions {
    std::uint64_t seed = 1;
    int boards = 1; // boards 1 to `boards`
    int shard = 1; // this process solves boards shard, shard + shards, ...
    int shards = 1;
    int letterCount = kLetters;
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
    std::set<int> boards; // boards of this run's seed and letters, sound and on their deal
    // "riga N: why", for each broken line or line of another run; all are left as they are.
    std::vector<std::string> complaints;
    bool endsMidLine = false; // the last line has no line end
};

ExistingOutput scanOutput(std::istream& in, const RunOptions& options);

// What the loop reports, on the main thread.
struct RunHooks {
    // Every second or so while a board is under way: boards done and to do in this run,
    // seconds on the boards done, seconds on the board under way.
    std::function<void(int done, int total, double spent, double current)> progress;
    // After each board: its line written, what it cost.
    std::function<void(const BoardSolution&, const SolveCost&)> solved;
};

// Solves `boards` in order, handing each line to `write` whole; stops at the first line
// `write` refuses and returns false then.
bool solveBoards(const RunOptions& options, const std::vector<int>& boards,
    const std::function<bool(const std::string&)>& write, const RunHooks& hooks = {});

} // namespace travolinde::solve
