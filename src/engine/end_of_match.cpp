/*
 * Announces the result of a finished match, in which the lower total wins, and asks whether to
 * play again.
 */
#include "board/match.h"
#include "engine/run_match.h"
#include "platform/console.h"

namespace travolinde {

MatchOutcome endMatch(Match& match, Console& console)
{
    write(console, "\n FINE GIOCO PER ESAURIMENTO POSIZIONI!");
    if (match.computerTotal == match.playerTotal)
        write(console, "\n GIOCATORE E COMPUTER HANNO PAREGGIATO!");
    else if (match.computerTotal < match.playerTotal)
        write(console, "\n HA VINTO IL COMPUTER!");
    else
        write(console, "\n HA VINTO IL GIOCATORE!");
    write(console, "\n\n VUOI GIOCARE DI NUOVO?\a (S/N) ");
    auto line = readLine(console);
    // End of input counts as a wish to leave.
    if (!line)
        return MatchOutcome::Exit;
    match.replayAnswer = *line;
    // Only a lone s or S leads back to the menu; an empty line or a longer word exits.
    if (match.replayAnswer == "s" || match.replayAnswer == "S") {
        clearScreen(console);
        return MatchOutcome::Menu;
    }
    return MatchOutcome::Exit;
}

} // namespace travolinde
