// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace travolinde {

struct Random;

constexpr int kRows = 25;
constexpr int kCols = 40;
constexpr int kLetters = 26;
constexpr int kPathLength = 13; // a start letter and one letter for each of the twelve turns
constexpr int kBorderCells = 130;

// A cell of the board: rows 0..24 top to bottom, columns 0..39 left to right. Reference
// points such as a centre may lie outside the board.
struct Cell {
    int row = 0;
    int col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell of the outermost ring, in the fixed order of the frame search.
using BorderCell = Cell;

// The ring's cells in that order: the top row left to right, the right column top to
// bottom, the bottom row left to right, the left column top to bottom (corners twice).
const std::array<BorderCell, kBorderCells>& borderCells();

// Every letter's cell, A first.
using LetterCells = std::array<Cell, kLetters>;

// The board as the screens draw it: ' ' for an empty cell, else the letter in upper case.
// Play never writes on it.
using BoardGrid = std::array<std::array<char, kCols>, kRows>;

// The deal: the 26 letters scattered on the empty board, A first, each a row then a column
// drawn from `random`, drawn again on a collision.
LetterCells dealCells(Random& random);

// The board holding letter i on cells[i]; the cells must be distinct cells of the board.
BoardGrid boardOf(const LetterCells& cells);

// Index 0..25 of an upper-case letter, or -1 for any other character.
int letterIndex(char c);

// Letter i as the screens show it: upper case while free, lower case once taken.
constexpr char upperLetter(int i)
{
    return static_cast<char>('A' + i);
}
constexpr char lowerLetter(int i)
{
    return static_cast<char>('a' + i);
}

} // namespace travolinde
