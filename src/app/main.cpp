#include "app/program.h"
#include "platform/console.h"
#include "platform/random.h"
#include "platform/terminal.h"

#include <iostream>

int main()
{
    using namespace travolinde;
    Console console {&std::cin, &std::cout, standardOutputIsTerminal(), standardInputIsTerminal()};
    guardTerminal(console.outputIsTerminal, console.inputIsTerminal);
    ClockRandom random;
    random.reseed();
    const int status = runProgram(console, random);
    restoreColours(console);
    return status;
}
