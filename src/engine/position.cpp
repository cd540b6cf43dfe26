// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/position.h"

#include "engine/distance.h"

namespace travolinde {

namespace {

// Measures the leg between two letters and checks that a position's free mask and last letters
// agree.
bool isLetterOrNone(int letter)
{
    return letter >= 0 && letter <= kNoLetter;
}

} // namespace

int Position::leg(int from, int to) const
{
    if (from == kNoLetter)
        return 0;
    return legMetres(cells[from].row, cells[from].col, cells[to].row, cells[to].col);
}

bool isValid(const Position& position)
{
    if ((position.freeMask & ~kAllLetters) != 0)
        return false;
    // Needs its own test, as isFree answers false for 40 just as for a taken letter.
    if (!isLetterOrNone(position.moverLast) || !isLetterOrNone(position.otherLast))
        return false;
    if (position.isFree(position.moverLast) || position.isFree(position.otherLast))
        return false;
    // Both sides may still be at kNoLetter, but never on one letter.
    return position.moverLast == kNoLetter || position.moverLast != position.otherLast;
}

} // namespace travolinde
