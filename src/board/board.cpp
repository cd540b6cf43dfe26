// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/board.h"

#include "platform/random.h"

namespace travolinde {

namespace {

// Lays out the board: the ring of border cells, the random deal of the letters and the character
// grid drawn from it. dealCells produces the distinct cells that boardOf needs, since two letters
// on one cell would leave only the later one visible.
std::array<BorderCell, kBorderCells> frameOrder()
{
    std::array<BorderCell, kBorderCells> cells {};
    int k = 0;
    for (int c = 0; c < kCols; ++c)
        cells[k++] = {0, c};
    for (int r = 0; r < kRows; ++r)
        cells[k++] = {r, kCols - 1};
    for (int c = 0; c < kCols; ++c)
        cells[k++] = {kRows - 1, c};
    for (int r = 0; r < kRows; ++r)
        cells[k++] = {r, 0};
    return cells;
}

} // namespace

const std::array<BorderCell, kBorderCells>& borderCells()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::array<BorderCell, kBorderCells> cells = frameOrder();
    return cells;
}

LetterCells dealCells(Random& random)
{
    LetterCells cells {};
    std::array<std::array<bool, kCols>, kRows> taken {};
    for (Cell& cell : cells) {
        for (;;) {
            // Row before column: swapping the draws would change the board a given seed deals.
            const int row = random.below(kRows);
            const int col = random.below(kCols);
            if (!taken[row][col]) {
                taken[row][col] = true;
                cell = {row, col};
                break;
            }
        }
    }
    return cells;
}

BoardGrid boardOf(const LetterCells& cells)
{
    BoardGrid board;
    // The grid starts uninitialised, so it must be blanked before letters go in.
    for (auto& row : board)
        row.fill(' ');
    for (int i = 0; i < kLetters; ++i)
        board[cells[i].row][cells[i].col] = upperLetter(i);
    return board;
}

int letterIndex(char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

} // namespace travolinde
