// travolinde-arena: the computer's levels measured against each other, with no screen.

#include "arena/arena.h"
#include "arena/arena_text.h"
#include "arena/record_analysis.h"
#include "engine/match_record.h"
#include "platform/append_file.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define TRAVOLINDE_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define TRAVOLINDE_ISATTY(fd) isatty(fd)
#endif

namespace {

using namespace travolinde::arena;

// A line on standard error while the run goes on, a few times a second, when it is a
// terminal; cleared at the end so only the tables stay.
struct ProgressLine {
    bool shown = false;
    std::chrono::steady_clock::time_point last {};

    void update(long long done, long long total)
    {
        const auto now = std::chrono::steady_clock::now();
        if (done < total && now - last < std::chrono::milliseconds(200))
            return;
        last = now;
        const long long share = total > 0 ? 100 * done / total : 100;
        std::cerr << "\r travolinde-arena: partita " << done << " di " << total << " (" << share
                  << "%) " << std::flush;
        shown = true;
    }

    void clear()
    {
        if (!shown)
            return;
        std::cerr << '\r' << std::string(60, ' ') << '\r' << std::flush;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto clockSeed = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const ParsedArguments parsed = parseArguments(arguments, clockSeed);
    if (!parsed.error.empty()) {
        std::cerr << "travolinde-arena: " << parsed.error << "\nProva 'travolinde-arena --help'.\n";
        return 2;
    }
    if (parsed.help) {
        std::cout << helpText();
        return 0;
    }

    if (parsed.signature) {
        char text[32];
        std::snprintf(
            text, sizeof text, "%016llx", static_cast<unsigned long long>(behaviourSignature()));
        std::cout << "firma: " << text << "\n";
        return std::cout ? 0 : 1;
    }

    if (!parsed.analyseFile.empty()) {
        std::ifstream records(parsed.analyseFile, std::ios::binary);
        if (!records) {
            std::cerr << "travolinde-arena: non posso leggere " << parsed.analyseFile << "\n";
            return 2;
        }
        return analyseRecords(records, std::cout, std::cerr, parsed.options.csv);
    }

    ProgressLine progress;
    ArenaHooks hooks;
    travolinde::AppendFile records;
    bool recordLost = false;
    if (!parsed.recordsFile.empty()) {
        if (!records.open(parsed.recordsFile)) {
            std::cerr << "travolinde-arena: non posso scrivere " << parsed.recordsFile << ": "
                      << records.error() << "\n";
            return 2;
        }
        // The pairings run level by level, each level against every opponent in turn.
        const auto& opponents = parsed.options.opponents;
        hooks.matchEnded = [&](std::size_t pairing, const travolinde::Match& match) {
            travolinde::MatchRecord record = travolinde::recordOf(match, false);
            record.opponent = opponentName(opponents[pairing % opponents.size()]);
            if (!records.append(travolinde::recordLine(record)))
                recordLost = true;
        };
    }
    if (TRAVOLINDE_ISATTY(2))
        hooks.progress
            = [&progress](long long done, long long total) { progress.update(done, total); };
    const ArenaReport report = runArena(parsed.options, hooks);
    progress.clear();

    std::cout << (parsed.options.csv ? csvReport(report, parsed.options)
                                     : textReport(report, parsed.options));
    std::cout.flush();
    if (recordLost) {
        std::cerr << "travolinde-arena: non tutti i record sono stati scritti in "
                  << parsed.recordsFile << ": " << records.error() << "\n";
        return 1;
    }
    return std::cout ? 0 : 1;
}
