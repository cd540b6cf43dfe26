/*
 * Builds a solver position from a running match and checks that a position is sound. Both rest on
 * kNoLetter being one past the last letter: it stands for a side that has not started and is kept
 * out of the free mask.
 */
#include "solver/position.h"

#include "engine/rules.h"

namespace travolinde::solver {

namespace {

bool isLetterOrNone(int letter)
{
    return letter >= 0 && letter <= kNoLetter;
}

bool isFree(std::uint32_t mask, int letter)
{
    return letter != kNoLetter && (mask >> letter & 1u) != 0;
}

// The letter a side stands on, or none before its start.
int lastOf(const Match& match, Side side)
{
    const int letter = letterIndex(lastLetter(match, side));
    return letter >= 0 ? letter : kNoLetter;
}

} // namespace

bool isValid(const Position& position)
{
    if ((position.freeMask & ~kAllLetters) != 0)
        return false;
    if (!isLetterOrNone(position.moverLast) || !isLetterOrNone(position.otherLast))
        return false;
    // Comes after the range check, since isFree shifts by the letter and a negative shift is
    // undefined.
    if (isFree(position.freeMask, position.moverLast)
        || isFree(position.freeMask, position.otherLast))
        return false;
    // Both sides may still be without a letter, but they cannot have taken the same one.
    return position.moverLast == kNoLetter || position.moverLast != position.otherLast;
}

Position positionFromMatch(const Match& match)
{
    Position position;
    position.cells = letterCells(match);
    for (int i = 0; i < kLetters; ++i)
        if (match.available[i])
            position.freeMask |= 1u << i;

    // The side to be asked next becomes the mover, whichever side of the match it is.
    const Side mover = nextMove(match).side;
    position.moverLast = lastOf(match, mover);
    position.otherLast = lastOf(match, otherSide(mover));
    return position;
}

} // namespace travolinde::solver
