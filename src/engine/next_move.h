#pragma once

#include "engine/take_letter.h"

namespace travolinde {

struct Match;

// Who takes the next letter of a match.
struct NextMove {
    bool ended = false; // all twelve turns are played
    bool opening = false; // a start letter, in turn 0
    Side side = Side::Player;
};

// Once both start letters are taken, moves `turn` on when both sides have taken their
// letter of the turn, then names the mover: the side that opened the match chooses its
// start letter first and moves first in every turn.
NextMove nextMove(Match& match);

} // namespace travolinde
