// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One board worked out under perfect play: the value of every start letter for the side that
// opens, and the line of JSON that keeps it.

#include "engine/match.h"
#include "solver/solver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travolinde::solve {

// No match can end further apart than this: 12 legs a side, none longer than the board's
// diagonal (45 metres). Bounds that nothing was proven about are these.
constexpr int kWidestMargin = 12 * 45;

// The opener's margin after one start letter, under best play from there: the other side's
// total minus the opener's, in metres. Exact when both bounds meet.
struct LetterValue {
    int lower = -kWidestMargin;
    int upper = kWidestMargin;
    bool proven() const { return lower == upper; }
    friend bool operator==(const LetterValue&, const LetterValue&) = default;
};

// Which start letters a solve works out exactly.
enum class Values {
    // Every one.
    all,
    // A best one (so the board's margin), and those the plan names; every other one proven
    // no better than the best, an upper bound.
    best,
};

struct BoardSolution {
    std::uint64_t seed = 0;
    int board = 1; // from 1, as the run numbers them
    std::array<Cell, kLetters> cells {};
    // Letters A onwards in play: 26 on a real board; fewer cut a board down to a small game
    // (the others stay on the board, taken by nobody).
    int letterCount = kLetters;
    std::array<LetterValue, kLetters> letters {}; // the first letterCount count
    // Set when a budget stopped the board before every letter was proven.
    std::optional<double> budgetSeconds;
    Values values = Values::all;
    // MAESTRO's own start letter, when the solve asked it (best mode on a whole board); -1
    // when not.
    int maestro = -1;

    // All values exact; with Values::best, the margin exact.
    bool solved() const;
    // The opener's margin under perfect play: the best letter's value, as bounds while unsolved.
    LetterValue margin() const;
    // The first letter, A first, whose value is the margin; -1 while unsolved.
    int best() const;
    // The same board and values; letters out of play do not count.
    friend bool operator==(const BoardSolution& a, const BoardSolution& b);
};

// What solving a board cost.
struct SolveCost {
    std::uint64_t nodes = 0;
    double seconds = 0.0;
};

// What a board's solve works out.
struct SolvePlan {
    Values values = Values::all;
    // With Values::best: the letters wanted exact besides a best one.
    std::vector<int> exact;
};

// Works out the start letters among the first `letterCount` of the board with one solver, whose
// table serves them all: each position after a start letter is solved in turn, the other side to
// move. With a budget, the letters still open when it runs out keep the bounds found so far (or
// none at all).
//
// With Values::best the letters are taken in order of promise (a greedy playout after each):
// the letters of the plan and the most promising one are solved exactly, then every other
// letter is tested against the best value so far with one null-window search. A letter that
// passes is written as at most that value; one that fails is better, solved exactly, and
// raises the best.
BoardSolution solveBoard(solver::Solver& solver, const std::array<Cell, kLetters>& cells,
    int letterCount, std::optional<std::chrono::nanoseconds> budget, SolveCost* cost = nullptr,
    const SolvePlan& plan = {});

// The board as one line of JSON with its line end, fields in a fixed order:
//   {"format":1,"kind":"solve","seed":S,"board":N,"cells":[[r,c],...],"solved":true,
//    "margin":M,"best":"K","values":[v_A,...,v_Z]}
// An unsolved board has "solved":false, "budget" in seconds, no "best", and [lower,upper] in
// place of each number not proven. A board cut down to fewer letters says so in "letters",
// after "board", and has that many values.
// A board solved with Values::best has "exact":"best" after "solved" (and "budget"), MAESTRO's
// letter in "maestro" after "best" when it was asked, and "<=U" in place of a value only
// known to be at most U:
//   ..."solved":true,"exact":"best","margin":10,"best":"A","maestro":"C","values":[10,"<=8",...]
std::string solutionLine(const BoardSolution& solution);

// One line of an output file read back.
struct ReadLine {
    std::optional<BoardSolution> solution;
    // Why the line cannot be used, in Italian; empty when it is a sound board.
    std::string error;
};

// Reads a line written by solutionLine; the line end is optional. A line that is JSON but not
// a board of this program, or one whose fields are missing or out of range, gets an error.
ReadLine readSolutionLine(std::string_view line);

} // namespace travolinde::solve
