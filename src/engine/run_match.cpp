#include "engine/run_match.h"

#include "board/game_screen.h"
#include "board/match.h"
#include "engine/player_input.h"
#include "engine/take_letter.h"

namespace travolinde {

namespace {

enum class Step { Continue, Menu, Exit };

Step playerMove(Match& match, Console& console, PromptKind prompt)
{
    PlayerAnswer answer = readPlayerLetter(match, console, prompt);
    switch (answer.kind) {
    case PlayerAnswer::Kind::Letter:
        takeLetter(match, Side::Player, answer.letter);
        return Step::Continue;
    case PlayerAnswer::Kind::Menu:
        return Step::Menu;
    case PlayerAnswer::Kind::Exit:
        return Step::Exit;
    case PlayerAnswer::Kind::Rejected:
        break;
    }
    return Step::Continue;
}

void computerMove(Match& match, Console& console, Random& random,
    void (*choose)(Match&, Console&, Random&))
{
    choose(match, console, random);
    takeLetter(match, Side::Computer, match.computerLetter);
}

} // namespace

MatchOutcome runMatch(Match& match, Console& console, Random& random, const ComputerPlayer& computer)
{
    for (;;) {
        drawGameScreen(match, console);
        Step step = Step::Continue;
        const bool playerOpens = match.starter == 1;
        if (match.playerStarted == 1 && match.computerStarted == 1) {
            if (match.turn == 0)
                match.turn = 1;
            if (match.playerMoved == 1 && match.computerMoved == 1) {
                ++match.turn;
                match.playerMoved = match.computerMoved = 0;
            }
            if (match.turn == 13)
                return endMatch(match, console);
            const bool playerToMove
                = playerOpens ? match.playerMoved == 0 : match.computerMoved == 1;
            if (playerToMove)
                step = playerMove(match, console, PromptKind::Next);
            else
                computerMove(match, console, random, computer.chooseMove);
        } else {
            const bool playerToStart
                = playerOpens ? match.playerStarted == 0 : match.computerStarted == 1;
            if (playerToStart)
                step = playerMove(match, console, PromptKind::Start);
            else
                computerMove(match, console, random, computer.chooseOpening);
        }
        if (step == Step::Menu)
            return MatchOutcome::Menu;
        if (step == Step::Exit)
            return MatchOutcome::Exit;
    }
}

} // namespace travolinde
