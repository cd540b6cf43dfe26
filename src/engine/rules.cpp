#include "engine/rules.h"

#include "engine/position.h"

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

bool isLegal(const Match& match, int letter)
{
    return positionOf(match).isFree(letter);
}

void playLetter(Match& match, int letter)
{
    const Position before = positionOf(match);
    if (!before.isFree(letter))
        throw std::invalid_argument("lettera non valida: " + std::to_string(letter));
    SidePlay& mover = match.side(before.mover);
    SidePlay& other = match.side(otherSide(before.mover));

    match.available[letter] = false;
    mover.path[match.turn] = match.upperLetters[letter];
    mover.total += before.cost(letter);
    mover.row = match.letterRow[letter];
    mover.col = match.letterCol[letter];

    if (before.opening()) {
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
