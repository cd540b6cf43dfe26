// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"
#include "app/program.h"
#include "app/puzzle_screen.h"
#include "engine/match_record.h"
#include "engine/player.h"
#include "platform/append_file.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/terminal.h"

#include <csignal>
#include <ctime>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

// Appends the record of every match at its end, however it ends. A write that fails is said
// at once, the game going on (below the screen on a terminal), and counted for the exit status.
struct RecordKeeper final : travolinde::MatchObserver {
    travolinde::AppendFile& file;
    const std::string& path;
    int lost = 0;
    RecordKeeper(travolinde::AppendFile& f, const std::string& p)
        : file(f)
        , path(p)
    {
    }
    void matchEnded(const travolinde::Match& match, travolinde::MatchEnd end) override
    {
        using namespace travolinde;
        if (file.append(recordLine(recordOf(match, end != MatchEnd::Finished))))
            return;
        ++lost;
        std::cout.flush();
        std::cerr << (standardErrorIsTerminal() ? "\n" : "") << "travolinde: "
                  << format(tr("partita non scritta in %s: %s"), path.c_str(), file.error().c_str())
                  << "\n"
                  << std::flush;
    }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace travolinde;
    // Before any text is made: the usage text and the complaints are translated too.
    chooseLanguage();
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << usageText();
        if (!std::cout.flush())
            stopOnOutputError();
        return 0;
    case CommandLine::Action::Version:
        std::cout << versionText();
        if (!std::cout.flush())
            stopOnOutputError();
        return 0;
    case CommandLine::Action::Fail:
        std::cerr << "travolinde: " << line.complaint << "\n"
                  << tr("Prova 'travolinde --help' per maggiori informazioni.\n");
        return kUsageStatus;
    case CommandLine::Action::Play:
        break;
    }

    const ProgramOptions& options = line.options;
    SessionOptions session;
    session.topLevel = options.topLevel;
    session.analysis = options.analysis;
#ifndef _WIN32
    // A file grown past the system's size limit refuses the write, which is said, instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    AppendFile records;
    RecordKeeper keeper(records, options.recordFile);
    if (!options.recordFile.empty()) {
        // Opened before the first screen: a file that cannot be written is said at once, not
        // after a match the player expected to keep.
        if (!records.open(options.recordFile)) {
            std::cerr << "travolinde: "
                      << format(tr("non posso scrivere %s: %s"), options.recordFile.c_str(),
                             records.error().c_str())
                      << "\n";
            return kFailureStatus;
        }
        session.watcher = &keeper;
        // The match Ctrl-C, SIGTERM or SIGHUP breaks off is written down too, as abandoned,
        // by the flow below: a signal handler cannot write a file safely.
        deferFatalSignals();
    }

    // A dumb terminal is written to as a pipe; its keys are still read one at a time.
    Console console {&std::cin, &std::cout, standardOutputIsTerminal() && !dumbTerminal(),
        standardInputIsTerminal()};
    console.colours = !noColourWanted();
    guardTerminal(console.outputIsTerminal, console.inputIsTerminal);
    // Someone at a terminal sees the current screen drawn again after a resize or Ctrl-Z, on
    // the terminal's alternate screen: the shell's lines are there again once the game ends.
    ShownScreen screen;
    if (console.outputIsTerminal && console.inputIsTerminal) {
        console.screen = &screen;
        enterAlternateScreen();
    }
    ClockRandom random;
    int status = 0;
    try {
        if (options.puzzle)
            status = runPuzzleOfTheDay(console,
                options.puzzleDate.empty() ? puzzles::localDate(std::time(nullptr))
                                           : *puzzles::parseDate(options.puzzleDate));
        else
            status = runProgram(console, random, session);
    } catch (const std::bad_alloc&) {
        endOnFatalSignal();
        // MAESTRO's table has already settled for less; below its floor there is no playing on.
        restoreColours(console);
        leaveAlternateScreen();
        *console.out << "\n";
        console.out->flush();
        std::cerr << "travolinde: " << tr("memoria insufficiente per continuare a giocare\n");
        return kFailureStatus;
    }
    // The record is written; the signal ends the program as it would have at once.
    endOnFatalSignal();
    restoreColours(console);
    leaveAlternateScreen();
    // The last match's result stays in sight, under the shell's own lines.
    if (!console.lastMatchScreen.empty()) {
        std::cout << console.lastMatchScreen << "\n";
        if (!std::cout.flush())
            stopOnOutputError();
    }
    if (keeper.lost > 0) {
        std::cerr << "travolinde: "
                  << format(trn("%d partita non scritta in %s", "%d partite non scritte in %s",
                                static_cast<unsigned long>(keeper.lost)),
                         keeper.lost, options.recordFile.c_str())
                  << "\n";
        return kFailureStatus;
    }
    return status;
}
