// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/who_starts.h"

#include "engine/match.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/random.h"

namespace travolinde {

// Asks on the console who opens the match and turns the typed line into a Side. chooseOpener shows
// the text built by whoStartsScreen afresh on each pass of its loop, which ends only with a valid
// answer or at end of input.
std::string whoStartsScreen()
{
    return std::string("\n\n\n\n\n\n\n TRAVOLINDE") + "\n\n " + tr("CHI COMINCIA LA PARTITA?")
        + "\n\n 1> " + tr("IL GIOCATORE") + "\n 2> " + tr("IL COMPUTER") + "\n 3> "
        + tr("SCELTA CASUALE") + "\n\n " + tr("QUALE SCELTA VUOI FARE? ");
}

std::optional<Side> chooseOpener(Console& console, Random& random)
{
    for (;;) {
        // The level's colours stay in force.
        clearScreen(console);
        showScreen(console, [](int, int) { return whoStartsScreen(); });
        auto line = readLine(console);
        if (!line)
            return std::nullopt;
        const std::string& answer = *line;
        // The whole line has to match: "12", "01" or an empty line falls through to the error.
        if (answer == "1") {
            return Side::Player;
        }
        if (answer == "2") {
            return Side::Computer;
        }
        if (answer == "3") {
            // Drawn as 1 for the player and 0 for the computer.
            return random.below(2) == 1 ? Side::Player : Side::Computer;
        }
        write(console, "\n\n ");
        write(console, tr("ERRORE, DEVI INSERIRE UN NUMERO DA 1 A 3, RIPETI!"));
        write(console, "\n ");
        // The next pass clears the screen, so without this wait the error would vanish unread.
        pauseForKey(console);
    }
}

} // namespace travolinde
