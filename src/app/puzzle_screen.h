// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Il problema del giorno" on the terminal (travolinde --problema): the day's board, whose pick
// it is, the person's letter, then its exact cost, the letters that keep the value shown on
// the board and the perfect line.

#include "puzzles/day.h"
#include "puzzles/puzzle.h"

#include <string>

namespace travolinde {

struct Console;

// The puzzle's screen: the board with the taken letters in lower case, both totals and paths,
// whose pick it is, ending with the question. With `answered`, the letter `chosen` (an index)
// is told its cost and the answers are marked on the board with '>' before them.
std::string puzzleScreen(const puzzles::Puzzle& puzzle, const std::string& title,
    bool answered = false, int chosen = -1);

// What the person's letter cost, the answers, every letter's cost and the perfect line.
std::string puzzleVerdict(const puzzles::Puzzle& puzzle, int chosen);

// Shows the puzzle of `date` and asks for a letter until one is free ("0" or "9", or the end
// of input, leave); then tells its cost and waits for a key. The exit status: 0.
int runPuzzleOfTheDay(Console& console, const puzzles::Date& date);

} // namespace travolinde
