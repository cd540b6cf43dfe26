#include "engine/next_move.h"

#include "board/match.h"

namespace travolinde {

NextMove nextMove(Match& match)
{
    NextMove next;
    const bool playerOpens = match.starter == 1;
    if (match.playerStarted == 1 && match.computerStarted == 1) {
        if (match.turn == 0)
            match.turn = 1;
        if (match.playerMoved == 1 && match.computerMoved == 1) {
            ++match.turn;
            match.playerMoved = match.computerMoved = 0;
        }
        if (match.turn == 13) {
            next.ended = true;
            return next;
        }
        const bool playerToMove = playerOpens ? match.playerMoved == 0 : match.computerMoved == 1;
        next.side = playerToMove ? Side::Player : Side::Computer;
    } else {
        next.opening = true;
        const bool playerToStart
            = playerOpens ? match.playerStarted == 0 : match.computerStarted == 1;
        next.side = playerToStart ? Side::Player : Side::Computer;
    }
    return next;
}

} // namespace travolinde
