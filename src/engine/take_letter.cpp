/*
 * Applies one pick to the match's letters and the side's record; the turn number is read but not
 * advanced here.
 */
#include "engine/take_letter.h"

#include "board/match.h"
#include "engine/distance.h"

namespace travolinde {

void takeLetter(Match& match, Side side, char letter)
{
    const int i = letterIndex(letter);
    // A character that is no letter leaves the match untouched.
    if (i < 0)
        return;
    const int row = match.letterRow[i];
    const int col = match.letterCol[i];
    const bool startLetter = match.turn == 0;
    SideRecord& mover = match.side(side);

    match.available[i] = 0;
    mover.path[match.turn] = match.upperLetters[i];
    // Must come before the side's cell is overwritten below, as the leg starts from the old one.
    if (!startLetter)
        mover.total += legMetres(mover.row, mover.col, row, col);
    mover.row = row;
    mover.col = col;
    (startLetter ? mover.started : mover.moved) = 1;
}

} // namespace travolinde
