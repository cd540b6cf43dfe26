// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/nearest_letter.h"
#include "ai/openings.h"

namespace travolinde {

namespace {

struct Quarter {
    int firstRow;
    int lastRow;
    int firstCol;
    int lastCol;
    Cell corner; // the board's corner that the quarter holds
};

constexpr Quarter kQuarters[] = {
    {0, 12, 0, 19, {0, 0}}, // top left
    {0, 12, 20, 39, {0, 39}}, // top right
    {13, 24, 0, 19, {24, 0}}, // bottom left
    {13, 24, 20, 39, {24, 39}}, // bottom right
};

// Every letter cell counts, taken or not: a letter the player opened with still marks its
// quarter as crowded.
int letterCells(const Match& match, const Quarter& quarter)
{
    int count = 0;
    for (int r = quarter.firstRow; r <= quarter.lastRow; ++r)
        for (int c = quarter.firstCol; c <= quarter.lastCol; ++c)
            if (match.board[r][c] != ' ')
                ++count;
    return count;
}

} // namespace

char openQuadrant(const Match& match)
{
    // The fullest quarter; an equal count later on does not displace an earlier quarter.
    const Quarter* fullest = &kQuarters[0];
    int most = letterCells(match, kQuarters[0]);
    for (const Quarter& quarter : kQuarters) {
        const int count = letterCells(match, quarter);
        if (count > most) {
            most = count;
            fullest = &quarter;
        }
    }
    // Start from its corner, measuring in whole metres: letters within the same whole
    // distance go by scan order.
    const auto letter = nearestAvailableLetter(match, fullest->corner, fullest->firstRow,
        fullest->lastRow, fullest->firstCol, fullest->lastCol, true);
    return letterAt(match, *letter);
}

} // namespace travolinde
