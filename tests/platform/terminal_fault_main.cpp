// SPDX-License-Identifier: GPL-3.0-or-later
// A small program on the game's console that fails the way a fault in the game would: an
// exception nothing catches, thrown while a key wait holds the terminal without echo, once
// the window's size changes and the screen is made again.

#include "platform/console.h"
#include "platform/terminal.h"

#include <iostream>
#include <stdexcept>
#include <string>

int main()
{
    using namespace travolinde;
    Console console {&std::cin, &std::cout, standardOutputIsTerminal(), standardInputIsTerminal()};
    guardTerminal(console.outputIsTerminal, console.inputIsTerminal);
    ShownScreen screen;
    console.screen = &screen;
    setColours(console, "3E");
    clearScreen(console);
    int made = 0;
    showScreen(console, [&made](int, int) {
        if (made++ > 0)
            throw std::runtime_error("una prova");
        return std::string("\n SCHERMO DI PROVA\n ");
    });
    pauseForKey(console);
    restoreColours(console);
    return 0;
}
