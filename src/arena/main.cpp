// travolinde-arena: the computer's levels measured against each other, with no screen.

#include "arena/arena.h"
#include "arena/arena_text.h"

#include <chrono>
#include <cstdio>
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

    ProgressLine progress;
    ArenaHooks hooks;
    if (TRAVOLINDE_ISATTY(2))
        hooks.progress
            = [&progress](long long done, long long total) { progress.update(done, total); };
    const ArenaReport report = runArena(parsed.options, hooks);
    progress.clear();

    std::cout << (parsed.options.csv ? csvReport(report, parsed.options)
                                     : textReport(report, parsed.options));
    std::cout.flush();
    return std::cout ? 0 : 1;
}
