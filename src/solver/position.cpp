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
    if (match.player().started && match.computer().started) {
        const bool turnOver = match.player().moved && match.computer().moved;
        const bool openerMoved = playerOpens ? match.player().moved : match.computer().moved;
        playerMoves = (turnOver || !openerMoved) == playerOpens;
    } else {
        const bool openerStarted = playerOpens ? match.player().started : match.computer().started;
        playerMoves = !openerStarted == playerOpens;
    }

    const int playerLast = match.player().started
        ? letterAt(match, match.player().row, match.player().col)
        : kNoLetter;
    const int computerLast = match.computer().started
        ? letterAt(match, match.computer().row, match.computer().col)
        : kNoLetter;
    position.moverLast = playerMoves ? playerLast : computerLast;
    position.otherLast = playerMoves ? computerLast : playerLast;
    return position;
}

} // namespace travolinde::solver
