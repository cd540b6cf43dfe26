#include "engine/position.h"

#include "engine/distance.h"
#include "engine/rules.h"

namespace travolinde {

namespace {

bool isLetterOrNone(int letter)
{
    return letter >= 0 && letter <= kNoLetter;
}

// The letter a side stands on, or none before its start.
int lastOf(const Match& match, Side side)
{
    const int letter = letterIndex(lastLetter(match, side));
    return letter >= 0 ? letter : kNoLetter;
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
    if (!isLetterOrNone(position.moverLast) || !isLetterOrNone(position.otherLast))
        return false;
    if (position.isFree(position.moverLast) || position.isFree(position.otherLast))
        return false;
    return position.moverLast == kNoLetter || position.moverLast != position.otherLast;
}

Position positionOf(const Match& match)
{
    Position position;
    position.cells = letterCells(match);
    for (int i = 0; i < kLetters; ++i)
        if (match.available[i])
            position.freeMask |= 1u << i;

    position.mover = nextMove(match).side;
    position.moverLast = lastOf(match, position.mover);
    position.otherLast = lastOf(match, otherSide(position.mover));
    return position;
}

} // namespace travolinde
