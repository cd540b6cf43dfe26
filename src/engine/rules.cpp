// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/rules.h"

#include <stdexcept>
#include <string>

namespace travolinde {

NextMove nextMove(const Match& match)
{
    const Position& position = match.position;
    if (position.ended())
        return {true, false, match.opener};
    return {false, position.opening(), position.mover};
}

bool isLegal(const Match& match, int letter)
{
    return match.position.isFree(letter);
}

void playLetter(Match& match, int letter)
{
    const Position before = match.position;
    if (!before.isFree(letter))
        throw std::invalid_argument("lettera non valida: " + std::to_string(letter));
    SidePlay& mover = match.side(before.mover);
    mover.path[match.turn] = upperLetter(letter);
    mover.total += before.cost(letter);
    mover.row = before.cells[letter].row;
    mover.col = before.cells[letter].col;
    match.position = before.after(letter);
    // The opener picks first in every turn, start letters included: the other side's pick
    // ends the turn.
    if (before.mover != match.opener)
        ++match.turn;
}

} // namespace travolinde
