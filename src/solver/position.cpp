#include "solver/position.h"

#include "engine/next_move.h"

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

// The letter a side stands on: the taken letter at the side's cell, or none before its start.
int lastOf(const Match& match, Side side)
{
    const SideRecord& record = match.side(side);
    if (record.started == 0)
        return kNoLetter;
    for (int i = 0; i < kLetters; ++i)
        if (!match.available[i] && match.letterRow[i] == record.row
            && match.letterCol[i] == record.col)
            return i;
    return kNoLetter;
}

} // namespace

bool isValid(const Position& position)
{
    if ((position.freeMask & ~kAllLetters) != 0)
        return false;
    if (!isLetterOrNone(position.moverLast) || !isLetterOrNone(position.otherLast))
        return false;
    if (isFree(position.freeMask, position.moverLast)
        || isFree(position.freeMask, position.otherLast))
        return false;
    return position.moverLast == kNoLetter || position.moverLast != position.otherLast;
}

Position positionFromMatch(const Match& match)
{
    Position position;
    for (int i = 0; i < kLetters; ++i) {
        position.cells[i] = letterCell(match, i);
        if (match.available[i])
            position.freeMask |= 1u << i;
    }

    // The turn loop's own choice of mover, on a copy: it may move the turn on.
    Match copy = match;
    const Side mover = nextMove(copy).side;
    position.moverLast = lastOf(match, mover);
    position.otherLast = lastOf(match, otherSide(mover));
    return position;
}

} // namespace travolinde::solver
