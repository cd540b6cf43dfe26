#include "engine/rules.h"

#include "engine/distance.h"

#include <stdexcept>
#include <string>

namespace travolinde {

NextMove nextMove(const Match& match)
{
    const Side first = match.opener;
    const Side second = otherSide(first);
    if (!match.side(first).started)
        return {false, true, first};
    if (!match.side(second).started)
        return {false, true, second};
    if (match.turn > 12)
        return {true, false, first};
    return {false, false, match.side(first).moved ? second : first};
}

bool isLegal(const Match& match, char letter)
{
    const int i = letterIndex(letter);
    return i >= 0 && match.available[i] && !nextMove(match).ended;
}

void playLetter(Match& match, char letter)
{
    if (!isLegal(match, letter))
        throw std::invalid_argument(std::string("lettera non valida: '") + letter + "'");
    const NextMove next = nextMove(match);
    const int i = letterIndex(letter);
    const int row = match.letterRow[i];
    const int col = match.letterCol[i];
    SideRecord& mover = match.side(next.side);

    match.available[i] = false;
    mover.path[match.turn] = match.upperLetters[i];
    if (!next.opening)
        mover.total += legMetres(mover.row, mover.col, row, col);
    mover.row = row;
    mover.col = col;

    SideRecord& other = match.side(otherSide(next.side));
    if (next.opening) {
        mover.started = true;
        if (other.started)
            match.turn = 1;
    } else {
        mover.moved = true;
        if (other.moved) {
            ++match.turn;
            mover.moved = other.moved = false;
        }
    }
}

} // namespace travolinde
