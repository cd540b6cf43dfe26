#include "app/program.h"
#include "platform/console.h"
#include "platform/random.h"
#include "platform/terminal.h"

#include <iostream>

int main()
{
    using namespace travolinde;
    // A dumb terminal is written to as a pipe; its keys are still read one at a time.
    Console console {&std::cin, &std::cout, standardOutputIsTerminal() && !dumbTerminal(),
        standardInputIsTerminal()};
    guardTerminal(console.outputIsTerminal, console.inputIsTerminal);
    // Someone at a terminal sees the current screen drawn again after a resize or Ctrl-Z.
    ScreenRecord screen;
    if (console.outputIsTerminal && console.inputIsTerminal)
        console.screen = &screen;
    ClockRandom random;
    random.reseed();
    const int status = runProgram(console, random);
    restoreColours(console);
    return status;
}
