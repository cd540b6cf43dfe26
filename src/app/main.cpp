#include "app/options.h"
#include "app/program.h"
#include "platform/console.h"
#include "platform/random.h"
#include "platform/terminal.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace travolinde;
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << usageText();
        return std::cout.flush() ? 0 : 1;
    case CommandLine::Action::Version:
        std::cout << versionText();
        return std::cout.flush() ? 0 : 1;
    case CommandLine::Action::Fail:
        std::cerr << "travolinde: " << line.complaint
                  << "\nProva 'travolinde --help' per maggiori informazioni.\n";
        return kUsageStatus;
    case CommandLine::Action::Play:
        break;
    }

    Console console {&std::cin, &std::cout, standardOutputIsTerminal(), standardInputIsTerminal()};
    guardTerminal(console.outputIsTerminal, console.inputIsTerminal);
    ClockRandom random;
    random.reseed();
    const int status = runProgram(console, random, line.options);
    restoreColours(console);
    return status;
}
