#include "app/program.h"

#include "app/analysis_screen.h"
#include "app/game_screen.h"
#include "app/human_player.h"
#include "app/main_menu.h"
#include "app/text_screens.h"
#include "app/who_starts.h"
#include "board/match.h"
#include "engine/match_record.h"
#include "engine/play_match.h"
#include "engine/result.h"
#include "levels/level_table.h"
#include "platform/console.h"

#include <ostream>
#include <string>

namespace travolinde {

namespace {

// The game's window on a match: the screen before every move, the waiting message before a
// long search, and the outside check after every letter.
struct ScreenObserver final : MatchObserver {
    Console& console;
    TakeObserver observe = nullptr;

    ScreenObserver(Console& c, TakeObserver o)
        : console(c)
        , observe(o)
    {
    }
    void beforeMove(const Match& match) override { drawGameScreen(match, console); }
    void letterTaken(const Match& match, Side side, char letter) override
    {
        if (observe)
            observe(match, side, letter);
    }
    void thinking(const Match&, Side) override
    {
        write(console, "\n Un attimo sto pensando...");
        // On the screen before the search begins, however long it takes.
        console.out->flush();
    }
    void stillThinking(const Match&, Side) override
    {
        // A sign of life for the person waiting; a pipe gets the same text at any speed.
        if (!console.outputIsTerminal)
            return;
        write(console, ".");
        console.out->flush();
    }
};

// One level's match, from the who-starts dialog to its end. True when the player goes back
// to the menu, false when the program ends.
bool playLevel(Match& match, const Level& level, Console& console, Random& random,
    TakeObserver observe, const SessionOptions& session)
{
    if (!chooseStarter(match, console, random))
        return false;
    placeLetters(match, random);
    locateLetters(match);
    const auto computer = makePlayer(level, random);
    if (runMatch(match, console, *computer, observe, session) == MatchOutcome::Exit)
        return false;
    initMatch(match, random);
    return true;
}

} // namespace

MatchOutcome runMatch(Match& match, Console& console, Player& computer, TakeObserver observe,
    const SessionOptions& session)
{
    HumanPlayer person(console);
    ScreenObserver screen(console, observe);
    const MatchEnd end = playMatch(match, person, computer, screen);
    // Recorded before the replay question, so a match is kept however the program ends next.
    if (session.recordMatch)
        session.recordMatch(recordOf(match, end != MatchEnd::Finished));
    switch (end) {
    case MatchEnd::Finished:
        return endMatch(match, console, session);
    case MatchEnd::Menu:
        return MatchOutcome::Menu;
    case MatchEnd::Exit:
        break;
    }
    return MatchOutcome::Exit;
}

MatchOutcome endMatch(const Match& match, Console& console, const SessionOptions& session)
{
    write(console, "\n FINE GIOCO PER ESAURIMENTO POSIZIONI!");
    switch (matchResult(match)) {
    case Result::Draw:
        write(console, "\n GIOCATORE E COMPUTER HANNO PAREGGIATO!");
        break;
    case Result::ComputerWins:
        write(console, "\n HA VINTO IL COMPUTER!");
        break;
    case Result::PlayerWins:
        write(console, "\n HA VINTO IL GIOCATORE!");
        break;
    }
    if (session.analysis)
        showAnalysis(match, console);
    write(console, "\n\n VUOI GIOCARE DI NUOVO?\a (S/N) ");
    const auto line = readLine(console);
    if (!line)
        return MatchOutcome::Exit;
    if (*line == "s" || *line == "S") {
        clearScreen(console);
        return MatchOutcome::Menu;
    }
    return MatchOutcome::Exit;
}

int runProgram(
    Console& console, Random& random, TakeObserver observe, const SessionOptions& session)
{
    const int top = session.topLevel;
    showIntroduction(console, top);
    Match match;
    initMatch(match, random);

    for (;;) {
        drawMainMenu(console, top);
        auto line = readLine(console);
        if (!line)
            break;
        const std::string& answer = *line;
        if (const Level* level = findLevel(menuLevel(answer, top))) {
            setColours(console, level->colours);
            match.level = level->number;
            if (!playLevel(match, *level, console, random, observe, session))
                break;
        } else if (answer == "b") {
            showHelp(console, top);
        } else if (answer == "c") {
            showInformation(console);
        } else if (answer == "d") {
            break;
        } else {
            write(console,
                "\n\n ERRORE! PUOI SCEGLIERE SOLO UN'OPZIONE TRA a,b,c,d OPPURE UN LIVELLO DA 1 "
                "A " + std::to_string(top)
                    + ". RIPROVA!");
            write(console, "\n ");
            pauseForKey(console);
        }
    }
    write(console, "\n");
    console.out->flush();
    return 0;
}

} // namespace travolinde
