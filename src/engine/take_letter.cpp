#include "engine/take_letter.h"

#include "board/match.h"
#include "engine/distance.h"

namespace travolinde {

void takeLetter(Match& match, Side side, char letter)
{
    const int i = letterIndex(letter);
    if (i < 0)
        return;
    const int row = match.letterRow[i];
    const int col = match.letterCol[i];
    const bool player = side == Side::Player;
    const bool startLetter = match.turn == 0;

    match.available[i] = 0;
    (player ? match.playerPath : match.computerPath)[match.turn] = match.upperLetters[i];

    int& sideRow = player ? match.playerRow : match.computerRow;
    int& sideCol = player ? match.playerCol : match.computerCol;
    if (!startLetter)
        (player ? match.playerTotal : match.computerTotal) += legMetres(sideRow, sideCol, row, col);
    sideRow = row;
    sideCol = col;

    if (startLetter)
        (player ? match.playerStarted : match.computerStarted) = 1;
    else
        (player ? match.playerMoved : match.computerMoved) = 1;
}

} // namespace travolinde
