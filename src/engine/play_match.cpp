#include "engine/play_match.h"

#include "engine/next_move.h"
#include "engine/take_letter.h"

namespace travolinde {

MatchEnd playMatch(Match& match, Player& player, Player& computer, MatchObserver& observer)
{
    for (;;) {
        observer.beforeMove(match);
        const NextMove next = nextMove(match);
        if (next.ended)
            return MatchEnd::Finished;
        Player& mover = next.side == Side::Player ? player : computer;
        const Answer answer = mover.choose(match, next.side, next.opening, observer);
        switch (answer.kind) {
        case Answer::Kind::Letter:
            takeLetter(match, next.side, answer.letter);
            observer.letterTaken(match, next.side, answer.letter);
            break;
        case Answer::Kind::Again:
            break;
        case Answer::Kind::Menu:
            return MatchEnd::Menu;
        case Answer::Kind::Exit:
            return MatchEnd::Exit;
        }
    }
}

MatchEnd playMatch(Match& match, Player& player, Player& computer)
{
    MatchObserver nobody;
    return playMatch(match, player, computer, nobody);
}

} // namespace travolinde
