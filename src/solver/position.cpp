#include "solver/position.h"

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

// The letter a side stands on: the taken letter at the side's current cell.
int letterAt(const Match& match, int row, int col)
{
    for (int i = 0; i < kLetters; ++i)
        if (!match.available[i] && match.letterRow[i] == row && match.letterCol[i] == col)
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

    // The same choice of mover as the turn loop: the opener moves first in the opening and in
    // every turn; a turn whose two letters are both taken is over.
    const bool playerOpens = match.starter == 1;
    bool playerMoves;
    if (match.playerStarted && match.computerStarted) {
        const bool turnOver = match.playerMoved && match.computerMoved;
        const bool openerMoved = playerOpens ? match.playerMoved : match.computerMoved;
        playerMoves = (turnOver || !openerMoved) == playerOpens;
    } else {
        const bool openerStarted = playerOpens ? match.playerStarted : match.computerStarted;
        playerMoves = !openerStarted == playerOpens;
    }

    const int playerLast
        = match.playerStarted ? letterAt(match, match.playerRow, match.playerCol) : kNoLetter;
    const int computerLast
        = match.computerStarted ? letterAt(match, match.computerRow, match.computerCol) : kNoLetter;
    position.moverLast = playerMoves ? playerLast : computerLast;
    position.otherLast = playerMoves ? computerLast : playerLast;
    return position;
}

} // namespace travolinde::solver
