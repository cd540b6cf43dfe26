// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

#include <optional>

namespace travolinde {

// The free letter nearest to a reference point inside an inclusive range of rows and
// columns (clipped to the board), scanning rows top to bottom and columns left to right and
// keeping a cell only when strictly nearer: among equals the first met wins. With `whole`
// the distances lose their fraction first. Nothing when the range holds no free letter.
std::optional<Cell> nearestAvailableLetter(const Match& match, Cell reference, int firstRow,
    int lastRow, int firstCol, int lastCol, bool whole);

// The same over the whole board, with exact distances.
std::optional<Cell> nearestAvailableLetter(const Match& match, Cell reference);

// The letter standing in a cell.
inline char letterAt(const Match& match, Cell cell)
{
    return match.board[cell.row][cell.col];
}

} // namespace travolinde
