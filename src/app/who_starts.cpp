#include "app/who_starts.h"

#include "board/match.h"
#include "platform/console.h"
#include "platform/random.h"

namespace travolinde {

bool chooseStarter(Match& match, Console& console, Random& random)
{
    for (;;) {
        // The level's colours stay in force.
        clearScreen(console);
        write(console,
            "\n\n\n\n\n\n\n TRAVOLINDE"
            "\n\n CHI COMINCIA LA PARTITA?"
            "\n\n 1> IL GIOCATORE"
            "\n 2> IL COMPUTER"
            "\n 3> SCELTA CASUALE"
            "\n\n QUALE SCELTA VUOI FARE? ");
        auto line = readLine(console);
        if (!line)
            return false;
        const std::string& answer = *line;
        if (answer == "1") {
            match.starter = 1;
            return true;
        }
        if (answer == "2") {
            match.starter = 0;
            return true;
        }
        if (answer == "3") {
            match.starter = random.below(2);
            return true;
        }
        write(console, "\n\n ERRORE, DEVI INSERIRE UN NUMERO DA 1 A 3, RIPETI!");
        write(console, "\n ");
        pauseForKey(console);
    }
}

} // namespace travolinde
