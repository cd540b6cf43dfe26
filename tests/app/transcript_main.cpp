// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program over standard input and output as on a pipe, with a generator of fixed
// seed, so that two builds fed the same answers can be compared byte for byte, and two
// languages letter for letter. Not a way to play: the game itself always draws from the clock.

#include "app/program.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "scripted_random.h"

#include <iostream>

int main()
{
    using namespace travolinde;
    // The language as the game chooses it, from the build's catalogues.
    chooseLanguage(TRAVOLINDE_LOCALE_DIR);
    // Neither stream counts as a terminal; on Windows this also puts both in binary mode, so
    // "\n" stays one byte.
    guardTerminal(false, false);
    Console console {&std::cin, &std::cout, false, false};
    ScriptedRandom random({}, 20240601);
    const int status = runProgram(console, random);
    restoreColours(console);
    return status;
}
