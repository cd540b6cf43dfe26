// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde-solve: the game under perfect play, board by board.

#include "platform/append_file.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "platform/terminal.h"
#include "solve/puzzle_run.h"
#include "solve/solve_options.h"
#include "solve/summary.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace travolinde::solve;
using travolinde::format;

constexpr int kOutputError = 74;

// The peak memory of the process so far, in MiB; 0 where the system does not say.
double peakMiB()
{
#ifdef _WIN32
    return 0.0;
#else
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

// The bar on standard error, only on a terminal: boards done, time per board, time left.
struct ProgressBar {
    bool shown = false;

    void update(int done, int total, double spent, double current)
    {
        std::cerr << '\r' << progressLine(done, total, spent, current) << '\r' << std::flush;
        shown = true;
    }

    void clear() const
    {
        if (shown)
            std::cerr << '\r' << std::string(kProgressColumns, ' ') << '\r' << std::flush;
    }
};

int writeOut(const std::string& text)
{
    std::cout << text << std::flush;
    if (!std::cout) {
        std::cerr << travolinde::outputErrorLine(errno, "travolinde-solve");
        return kOutputError;
    }
    return 0;
}

int summaryRun(const ParsedArguments& parsed)
{
    std::ifstream in(parsed.summaryFile, std::ios::binary);
    if (!in) {
        std::cerr << "travolinde-solve: non posso leggere " << parsed.summaryFile << "\n";
        return 2;
    }
    SummaryOptions options;
    options.maestro = parsed.maestro;
    const Summary summary = summarise(in, options);
    for (const std::string& complaint : summary.complaints)
        std::cerr << "travolinde-solve: " << parsed.summaryFile << ", " << complaint << "\n";
    const int status = writeOut(parsed.csv ? summaryCsv(summary) : summaryText(summary));
    return status != 0 ? status : summary.complaints.empty() ? 0 : 1;
}

// What an earlier run left in the output file: its boards are taken out of `boards`, and no line
// of it is touched, broken or not; each line that cannot be used is named on standard error.
struct Earlier {
    bool complained = false; // some line could not be used
    bool endsMidLine = false; // the file's last line was cut short
};

Earlier leaveOutWhatIsDone(const RunOptions& options, std::vector<int>& boards)
{
    Earlier found;
    // Only a plain file holds an earlier run: a device or a pipe is written, never read.
    std::error_code error;
    std::ifstream earlier;
    if (std::filesystem::is_regular_file(options.output, error))
        earlier.open(options.output, std::ios::binary);
    if (!earlier)
        return found;
    const ExistingOutput existing = scanOutput(earlier, options);
    for (const std::string& complaint : existing.complaints)
        std::cerr << "travolinde-solve: " << options.output << ", " << complaint
                  << " (lasciata com'e')\n";
    found.complained = !existing.complaints.empty();
    found.endsMidLine = existing.endsMidLine;
    std::erase_if(boards, [&](int board) { return existing.boards.count(board) > 0; });
    // A run that finds its work done says so, or a rerun would look like a fault.
    if (boards.empty())
        std::cerr << "travolinde-solve: niente da fare: " << options.output
                  << " ha già tutte le tavole di questa parte della corsa ("
                  << existing.boards.size() << (existing.boards.size() == 1 ? " tavola" : " tavole")
                  << " della corsa nel file)\n";
    return found;
}

int solveRun(const RunOptions& options)
{
    std::vector<int> boards = shardBoards(options);
    bool complained = false;
    travolinde::AppendFile file;
    bool startNewLine = false;
    if (!options.output.empty()) {
        const Earlier earlier = leaveOutWhatIsDone(options, boards);
        complained = earlier.complained;
        startNewLine = earlier.endsMidLine;
        if (!file.open(options.output)) {
            std::cerr << "travolinde-solve: non posso scrivere " << options.output << ": "
                      << file.error() << "\n";
            return kOutputError;
        }
    }

    std::string writeError;
    int writeErrno = 0; // standard output's
    const auto write = [&](const std::string& line) {
        if (options.output.empty()) {
            std::cout << line << std::flush;
            if (!std::cout)
                writeErrno = errno != 0 ? errno : EIO;
            return writeErrno == 0;
        }
        // A line cut short by an earlier stop is ended first, so the new one stands alone.
        const std::string whole = startNewLine ? "\n" + line : line;
        if (!file.append(whole)) {
            writeError = options.output + ": " + file.error();
            return false;
        }
        startNewLine = false;
        return true;
    };

    ProgressBar bar;
    RunHooks hooks;
    if (travolinde::standardErrorIsTerminal())
        hooks.progress = [&bar](int done, int total, double spent, double current) {
            bar.update(done, total, spent, current);
        };
    if (options.stats)
        hooks.solved = [&bar](const BoardSolution& solution, const SolveCost& cost) {
            bar.clear();
            std::cerr << "travolinde-solve: tavola " << solution.board
                      << (solution.solved() ? "" : " (non risolta)")
                      << format(": %.2f s, %llu nodi, picco %.0f MiB\n", cost.seconds,
                             static_cast<unsigned long long>(cost.nodes), peakMiB());
        };
    const bool finished = solveBoards(options, boards, write, hooks);
    bar.clear();
    if (!finished) {
        if (options.output.empty())
            std::cerr << travolinde::outputErrorLine(writeErrno, "travolinde-solve");
        else
            std::cerr << "travolinde-solve: impossibile scrivere " << writeError << "\n";
        return kOutputError;
    }
    return complained ? 1 : 0;
}

// --puzzles: on standard output line by line, or into the output file written whole at the
// end (a file beside it, renamed over it), so that a stopped run leaves no half a set.
int puzzleRun(const ParsedArguments& parsed)
{
    PuzzleRunOptions options;
    options.seed = parsed.run.seed;
    options.count = parsed.puzzles;
    options.threads = parsed.run.threads;
    options.tableMiB = parsed.run.tableMiB;
    const std::string& output = parsed.run.output;
    std::string kept;
    int writeErrno = 0;
    const auto started = std::chrono::steady_clock::now();
    const bool finished = writePuzzles(options, [&](const std::string& line) {
        if (!output.empty()) {
            kept += line;
            return true;
        }
        std::cout << line << std::flush;
        if (!std::cout)
            writeErrno = errno != 0 ? errno : EIO;
        return writeErrno == 0;
    });
    if (!finished) {
        std::cerr << travolinde::outputErrorLine(writeErrno, "travolinde-solve");
        return kOutputError;
    }
    if (!output.empty()) {
        const std::string beside = output + ".part";
        std::ofstream file(beside, std::ios::binary | std::ios::trunc);
        file << kept;
        file.close();
        std::error_code error;
        if (!file || (std::filesystem::rename(beside, output, error), error)) {
            std::filesystem::remove(beside, error);
            std::cerr << "travolinde-solve: impossibile scrivere " << output << "\n";
            return kOutputError;
        }
    }
    if (parsed.run.stats)
        std::cerr << "travolinde-solve: "
                  << format("%d problemi in %.1f s, %d thread, picco %.0f MiB\n", parsed.puzzles,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                             .count(),
                         options.threads, peakMiB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The usage text in the person's language; the boards' lines stay as they are.
    travolinde::chooseLanguage();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedArguments parsed = parseArguments(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "travolinde-solve: " << parsed.error << "\n"
                  << travolinde::tr("Prova 'travolinde-solve --help'.\n");
        return 2;
    }
    if (parsed.help)
        return writeOut(helpText());
    if (parsed.version)
        return writeOut(versionText());
    if (!parsed.summaryFile.empty())
        return summaryRun(parsed);
    if (parsed.puzzles > 0)
        return puzzleRun(parsed);
    return solveRun(parsed.run);
}
