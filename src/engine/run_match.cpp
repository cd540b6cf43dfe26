/*
 * Drives a match as a loop: draw the screen, ask whose pick it is, get that side's letter, record
 * it. No state is kept between rounds outside the match, so the next round depends on what the
 * last one recorded there. The loop ends through the end-of-match question or when the person asks
 * for the menu or the exit.
 */
#include "engine/run_match.h"

#include "board/game_screen.h"
#include "board/match.h"
#include "engine/next_move.h"
#include "engine/player_input.h"
#include "engine/take_letter.h"

namespace travolinde {

namespace {

enum class Step { Continue, Menu, Exit };

void take(Match& match, Side side, char letter, TakeObserver observe)
{
    takeLetter(match, side, letter);
    if (observe)
        observe(match, side, letter);
}

Step playerMove(Match& match, Console& console, PromptKind prompt, TakeObserver observe)
{
    PlayerAnswer answer = readPlayerLetter(match, console, prompt);
    switch (answer.kind) {
    case PlayerAnswer::Kind::Letter:
        take(match, Side::Player, answer.letter, observe);
        return Step::Continue;
    case PlayerAnswer::Kind::Menu:
        return Step::Menu;
    case PlayerAnswer::Kind::Exit:
        return Step::Exit;
    // A refused answer also continues: no letter was taken, so the loop redraws the screen and
    // asks nextMove again.
    case PlayerAnswer::Kind::Rejected:
        break;
    }
    return Step::Continue;
}

void computerMove(Match& match, Console& console, Random& random,
    void (*choose)(Match&, Console&, Random&), TakeObserver observe)
{
    // The chosen letter comes back through match.computerLetter, so this call must come before the
    // take.
    choose(match, console, random);
    take(match, Side::Computer, match.computerLetter, observe);
}

} // namespace

MatchOutcome runMatch(Match& match, Console& console, Random& random,
    const ComputerPlayer& computer, TakeObserver observe)
{
    for (;;) {
        // Drawn before the test for the end, so the final letter is on screen when the closing
        // messages appear.
        drawGameScreen(match, console);
        const NextMove next = nextMove(match);
        if (next.ended)
            return endMatch(match, console);
        Step step = Step::Continue;
        if (next.side == Side::Player)
            step = playerMove(
                match, console, next.opening ? PromptKind::Start : PromptKind::Next, observe);
        else
            computerMove(match, console, random,
                next.opening ? computer.chooseOpening : computer.chooseMove, observe);
        if (step == Step::Menu)
            return MatchOutcome::Menu;
        if (step == Step::Exit)
            return MatchOutcome::Exit;
    }
}

} // namespace travolinde
