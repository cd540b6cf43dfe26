// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A puzzle: a position of a real match where one letter, or a few, keep the exact value and
// the natural letter, the nearest one, gives metres away. Everything a puzzle tells comes
// from the solver: the letters that keep the value, what each other letter costs, and the
// perfect line from there to the end.

#include "engine/match.h"
#include "solver/solver.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace travolinde::puzzles {

// What makes a position instructive.
struct PuzzleRules {
    // The free letters of the position.
    int fewestFree = 10;
    int mostFree = 20;
    // The nearest letter gives away at least this many metres...
    int nearestLoss = 3;
    // ...and at most this many letters keep the value.
    int mostAnswers = 3;
};

// Where the match of a puzzle came from.
struct PuzzleSource {
    std::string kind = "record"; // "record", "levels" (two levels on a dealt board), "day"
    std::uint64_t seed = 0; // the run's seed of the deal (the day's code for "day")
    int board = 0; // the match of the run whose board it is
    int playerLevel = 0; // the levels on each side when two levels played it
    int computerLevel = 0;
    std::string date; // YYYY-MM-DD for the puzzle of the day
};

struct Puzzle {
    LetterCells cells {};
    Side opener = Side::Player;
    // The letters taken before the position, in order, the sides alternating from the opener.
    std::string letters;
    Position position;
    int playerTotal = 0; // both totals so far
    int computerTotal = 0;
    // The position's exact value for the mover: the other side's metres to come less its own.
    int value = 0;
    // The metres each free letter gives away against perfect play (0: it keeps the value), -1
    // for a letter already taken.
    std::array<int, kLetters> loss {};
    char nearest = ' '; // the natural letter
    std::string answers; // every letter that keeps the value, in alphabetical order
    // Perfect play by both sides from the position to the end, starting with an answer: at
    // each pick the nearest letter that keeps the value.
    std::string line;
    // 1 to 5: how many of the plain rules of the levels (the nearest letter, the centre, the
    // rectangles, the tour, the mix of level 7) take a letter that gives metres away here.
    int grade = 1;
    // The metres those five rules' letters lose here, added up: how much the plain rules lose.
    int plainLoss = 0;
    // The puzzle's place on the puzzles' own rating scale, from its grade and answers.
    int rating = 1500;
    PuzzleSource source;
};

// The nearest free letter to the mover's last one (exact distance, ties to the first in the
// board's scan order), or -1 when the mover has no letter yet or nothing is free.
int nearestLetter(const Position& position);

// The free letters from the mover's last one, nearest first, ties as nearestLetter.
std::vector<int> nearestOrder(const Position& position);

// The puzzle of `match`'s position when it is instructive by `rules`, solved exactly with
// `solver` (no budget: a position of 20 free letters takes a second at most). Nothing when it
// is not: out of the range of free letters, a start letter, the nearest letter losing too
// little, too many letters keeping the value.
std::optional<Puzzle> instructivePuzzle(
    const Match& match, solver::Solver& solver, const PuzzleRules& rules = {});

// The same position weighed whatever it teaches: every letter's exact loss, the answers, the
// line and the grade; for a position of a person's own match. Nothing for a start letter or
// an ended match.
std::optional<Puzzle> weighPosition(const Match& match, solver::Solver& solver);

// Where a letter stands in a puzzle: its loss, or -1 when it is not free.
inline int letterLoss(const Puzzle& puzzle, int letter)
{
    return letter >= 0 && letter < kLetters ? puzzle.loss[static_cast<std::size_t>(letter)] : -1;
}

// The match of a puzzle, up to its position: the deal, the letters taken, the totals.
Match puzzleMatch(const Puzzle& puzzle);

// The puzzle as one line of JSON, without its line end:
//   {"format":1,"kind":"puzzle","cells":[[r,c],...],"opener":"player","letters":"...",
//    "mover":"computer","free":14,"player_total":31,"computer_total":28,"value":4,
//    "nearest":"K","answers":"F","losses":[5,null,0,...],"line":"F...","grade":3,
//    "plain_loss":17,"rating":1650,"source":{...}}
// `losses` has 26 entries, A first, null for a letter already taken.
std::string puzzleJson(const Puzzle& puzzle);

// The puzzles' rating of a grade and a count of answers: harder for a higher grade and for
// fewer answers.
int puzzleRating(int grade, int answers);

} // namespace travolinde::puzzles
