#pragma once

// One board worked out under perfect play: the value of every start letter for the side that
// opens, and the line of JSON that keeps it.

#include "board/match.h"
#include "solver/solver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Works out every start letter among the first `letterCount` of the board with one solver, whose
// table serves them all: each position after a start letter is solved in turn, the other side to
// move. With a budget, the letters still open when it runs out keep the bounds found so far (or
// none at all).
BoardSolution solveBoard(solver::Solver& solver, const std::array<Cell, kLetters>& cells,
    int letterCount, std::optional<std::chrono::nanoseconds> budget, SolveCost* cost = nullptr);

// The board as one line of JSON with its line end, fields in a fixed order:
//   {"format":1,"kind":"solve","seed":S,"board":N,"cells":[[r,c],...],"solved":true,
//    "margin":M,"best":"K","values":[v_A,...,v_Z]}
// An unsolved board has "solved":false, "budget" in seconds, no "best", and [lower,upper] in
// place of each number not proven. A board cut down to fewer letters says so in "letters",
// after "board", and has that many values.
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
