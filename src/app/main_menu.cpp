#include "app/main_menu.h"

#include "platform/console.h"

#include <array>
#include <string>

namespace travolinde {

namespace {

constexpr std::array<std::string_view, 8> kLevelColours
    = {"3E", "3F", "1E", "0B", "0D", "2F", "3E", "1F"};

constexpr std::array<std::string_view, 7> kLevelEntries = {
    "\n\n 1> ELEMENTARE",
    "\n 2> FACILE",
    "\n 3> MEDIO",
    "\n 4> ALTO",
    "\n 5> ESPERTO1",
    "\n 6> ESPERTO2",
    "\n 7> PROVETTO",
};

// TRAVOLINDE in block letters of '@', five rows of 80 characters at most.
constexpr std::array<std::string_view, 5> kBanner = {
    "   @@@@@   @@@@     @@@    @   @    @@@    @       @@@@@   @   @   @@@@    @@@@@",
    "     @     @   @   @   @   @   @   @   @   @         @     @@  @   @   @   @",
    "     @     @@@@    @@@@@   @   @   @   @   @         @     @ @ @   @   @   @@@@",
    "     @     @  @    @   @    @ @    @   @   @         @     @  @@   @   @   @",
    "     @     @   @   @   @     @      @@@    @@@@@   @@@@@   @   @   @@@@    @@@@@",
};

} // namespace

std::string_view levelColours(int level)
{
    return (level >= 1 && level <= 7) ? kLevelColours[level] : kMenuColours;
}

int menuLevel(std::string_view answer)
{
    if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '7')
        return answer[0] - '0';
    return 0;
}

void drawMainMenu(Console& console)
{
    clearScreen(console);
    setColours(console, kMenuColours);

    const std::string rule(81, '-');
    std::string text = "\n\n\n " + rule;
    text += "\n";
    for (auto row : kBanner) {
        text += "\n";
        text += row;
    }
    text += "\n\n " + rule;
    text += "\n\n\n\n MENU DELLE OPZIONI:";
    text += "\n\n b> Aiuto di Travolinde";
    text += "\n\n c> Informazioni";
    text += "\n\n d> Uscita dal programma";
    text += "\n\n\n LIVELLI DI DIFFICOLTA':";
    for (auto entry : kLevelEntries)
        text += entry;
    text += "\n\n SCEGLI L'OPZIONE O IL LIVELLO CHE PREFERISCI: ";
    write(console, text);
}

} // namespace travolinde
