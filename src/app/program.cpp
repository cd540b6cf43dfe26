#include "app/program.h"

#include "ai/computer_player.h"
#include "app/main_menu.h"
#include "app/text_screens.h"
#include "app/who_starts.h"
#include "board/match.h"
#include "engine/run_match.h"
#include "platform/console.h"

#include <ostream>

namespace travolinde {

namespace {

// One level's match, from the who-starts dialog to its end. True when the player goes back
// to the menu, false when the program ends.
bool playLevel(Match& match, Console& console, Random& random, TakeObserver observe)
{
    if (!chooseStarter(match, console, random))
        return false;
    placeLetters(match, random);
    locateLetters(match);
    if (runMatch(match, console, random, computerPlayer(), observe) == MatchOutcome::Exit)
        return false;
    initMatch(match, random);
    return true;
}

} // namespace

int runProgram(Console& console, Random& random, TakeObserver observe)
{
    showIntroduction(console);
    Match match;
    initMatch(match, random);

    for (;;) {
        drawMainMenu(console);
        auto line = readLine(console);
        if (!line)
            break;
        match.menuAnswer = *line;
        const std::string& answer = match.menuAnswer;
        if (int level = menuLevel(answer)) {
            setColours(console, levelColours(level));
            match.level = level;
            if (!playLevel(match, console, random, observe))
                break;
        } else if (answer == "b") {
            showHelp(console);
        } else if (answer == "c") {
            showInformation(console);
        } else if (answer == "d") {
            break;
        } else {
            write(console,
                "\n\n ERRORE! PUOI SCEGLIERE SOLO UN'OPZIONE TRA a,b,c,d OPPURE UN LIVELLO DA 1 "
                "A 7. RIPROVA!");
            write(console, "\n ");
            pauseForKey(console);
        }
    }
    write(console, "\n");
    console.out->flush();
    return 0;
}

} // namespace travolinde
