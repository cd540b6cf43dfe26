/*
 * Works out who takes the next letter from the started and moved flags, advancing the turn on the
 * way. Asking again before a letter is taken gives the same answer, because the moved flags are
 * cleared as the turn advances.
 */
#include "engine/next_move.h"

#include "board/match.h"

namespace travolinde {

NextMove nextMove(Match& match)
{
    NextMove next;
    const bool playerOpens = match.starter == 1;
    if (match.player().started == 1 && match.computer().started == 1) {
        if (match.turn == 0)
            match.turn = 1;
        if (match.player().moved == 1 && match.computer().moved == 1) {
            // After turn 12 this gives 13, which ends the match below.
            ++match.turn;
            match.player().moved = match.computer().moved = 0;
        }
        if (match.turn == 13) {
            next.ended = true;
            return next;
        }
        // When the computer opens, the player's move comes only once the computer has moved.
        const bool playerToMove
            = playerOpens ? match.player().moved == 0 : match.computer().moved == 1;
        next.side = playerToMove ? Side::Player : Side::Computer;
    } else {
        next.opening = true;
        const bool playerToStart
            = playerOpens ? match.player().started == 0 : match.computer().started == 1;
        next.side = playerToStart ? Side::Player : Side::Computer;
    }
    return next;
}

} // namespace travolinde
