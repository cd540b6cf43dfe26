// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/rectangle_search.h"

namespace travolinde {

// Prepares the tables from which groupOf reads any rectangle by its four corners. The list comes
// first, because a letter's place in it becomes its bit in the masks.
FreeLetters listFreeLetters(const Match& match)
{
    FreeLetters letters;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (isCandidate(match, r, c) && letters.count < kLetters)
                letters.cells[letters.count++] = {r, c};
    return letters;
}

// The sums must arrive zeroed: row 0 and column 0 are never written, and rowLetters is only added
// to.
void fillGroupSums(const FreeLetters& letters, GroupSums& sums)
{
    std::array<std::array<std::uint32_t, kCols>, kRows> bit {};
    for (int k = 0; k < letters.count; ++k) {
        const Cell cell = letters.cells[k];
        bit[cell.row][cell.col] = std::uint32_t {1} << k;
        sums.rowLetters[cell.row] |= std::uint64_t {1} << cell.col;
    }
    for (int r = 0; r < kRows; ++r) {
        std::uint32_t mask = 0;
        int rows = 0;
        int cols = 0;
        for (int c = 0; c < kCols; ++c) {
            if (bit[r][c] != 0) {
                mask ^= bit[r][c];
                rows += r;
                cols += c;
            }
            // Free letters are told apart by their bits, so the masks add up by exclusive or.
            sums.mask[r + 1][c + 1] = sums.mask[r][c + 1] ^ mask;
            // With letters at (0, 2) and (1, 1), entry [2][3] gets row sum 0 + 1 = 1 and column
            // sum 2 + 1 = 3.
            sums.rowSum[r + 1][c + 1] = sums.rowSum[r][c + 1] + rows;
            sums.colSum[r + 1][c + 1] = sums.colSum[r][c + 1] + cols;
        }
    }
}

} // namespace travolinde
