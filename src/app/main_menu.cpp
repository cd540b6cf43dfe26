// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_menu.h"

#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/messages.h"

#include <array>
#include <string>

namespace travolinde {

namespace {

// TRAVOLINDE in block letters of '@', five rows of 80 characters at most.
constexpr std::array<std::string_view, 5> kBanner = {
    "   @@@@@   @@@@     @@@    @   @    @@@    @       @@@@@   @   @   @@@@    @@@@@",
    "     @     @   @   @   @   @   @   @   @   @         @     @@  @   @   @   @",
    "     @     @@@@    @@@@@   @   @   @   @   @         @     @ @ @   @   @   @@@@",
    "     @     @  @    @   @    @ @    @   @   @         @     @  @@   @   @   @",
    "     @     @   @   @   @     @      @@@    @@@@@   @@@@@   @   @   @@@@    @@@@@",
};

} // namespace

// The answer is compared as text with each level's decimal spelling, so "07", "+7" or "7 " match
// nothing and a very long number cannot overflow. runProgram reads the 0 as "no level" and goes on
// to the letter options.
int menuLevel(std::string_view answer, int top)
{
    for (const Level& level : levelsUpTo(top))
        if (answer == std::to_string(level.number))
            return level.number;
    return 0;
}

std::string mainMenuScreen(int top)
{
    const std::string rule(81, '-');
    std::string text = "\n\n\n " + rule;
    text += "\n";
    for (auto row : kBanner) {
        text += "\n";
        text += row;
    }
    text += "\n\n " + rule;
    text += "\n\n\n\n ";
    text += tr("MENU DELLE OPZIONI:");
    text += "\n\n b> ";
    text += tr("Aiuto di Travolinde");
    text += "\n\n c> ";
    text += tr("Informazioni");
    text += "\n\n d> ";
    text += tr("Uscita dal programma");
    text += "\n\n\n ";
    text += tr("LIVELLI DI DIFFICOLTA':");
    text += "\n";
    // The same levelsUpTo(top) that menuLevel searches, so the levels listed are exactly the
    // levels accepted.
    for (const Level& level : levelsUpTo(top)) {
        text += "\n " + std::to_string(level.number) + "> ";
        // data() passes no length, so a level's name must view a null-terminated string.
        text += tr(level.name.data());
    }
    text += "\n\n ";
    text += tr("SCEGLI L'OPZIONE O IL LIVELLO CHE PREFERISCI: ");
    return text;
}

void drawMainMenu(Console& console, int top)
{
    clearScreen(console);
    setColours(console, kMenuColours);
    // The screen is handed over as a function so that it can be made again for a redraw. It
    // captures top by value, since it may be called after this function has returned.
    showScreen(console, [top](int, int) { return mainMenuScreen(top); });
}

} // namespace travolinde
