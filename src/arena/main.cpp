// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde-arena: the computer's levels measured against each other, with no screen.

#include "arena/arena.h"
#include "arena/command_line.h"
#include "arena/ratings.h"
#include "arena/record_analysis.h"
#include "arena/signature.h"
#include "arena/tables.h"
#include "engine/match_record.h"
#include "platform/append_file.h"
#include "platform/messages.h"
#include "platform/terminal.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace travolinde;
using namespace travolinde::arena;

constexpr std::string_view kProgram = "travolinde-arena";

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

// What the run shows of itself: the record of every match, and the progress line. A record
// that cannot be written is said at once, the run going on, and counted for the exit status.
struct RunWatch final : ArenaObserver {
    AppendFile* records = nullptr; // when matches are recorded
    std::string recordsPath;
    long long recordsLost = 0;
    ProgressLine* progress = nullptr; // when standard error is a terminal
    long long done = 0;
    long long total = 0;
    std::string opponent;

    void pairingStarts(const PairingResult& pairing) override
    {
        opponent = opponentName(pairing.opponent);
    }
    void matchEnded(const Match& match, MatchEnd end) override
    {
        if (records) {
            MatchRecord record = recordOf(match, end != MatchEnd::Finished);
            record.opponent = opponent;
            if (!records->append(recordLine(record)))
                recordLost();
        }
        ++done;
        if (progress)
            progress->update(done, total);
    }

    void recordLost()
    {
        ++recordsLost;
        // A full disk would refuse every later record too: the first failure, and any with
        // another reason, are said; the count comes at the end.
        if (recordsLost > 1 && records->error() == lastError)
            return;
        lastError = records->error();
        std::cerr << (progress && progress->shown ? "\n" : "") << kProgram
                  << ": partita non scritta in " << recordsPath << ": " << lastError << "\n"
                  << std::flush;
    }

private:
    std::string lastError;
};

// Standard output, flushed; on a failure, one line on standard error and status 74.
int finishOutput(int status)
{
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        std::cerr << outputErrorLine(errno, kProgram);
        return kOutputErrorStatus;
    }
    return status;
}

// The file written beside its place, then renamed over it: whole or not at all.
bool writeWhole(const std::string& path, const std::string& text)
{
    const std::string beside = path + ".part";
    {
        std::ofstream file(beside, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(beside, path, error);
    if (!error)
        return true;
    std::filesystem::remove(beside, error);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The usage text in the person's language; the tables and the signature stay as they are.
    travolinde::chooseLanguage();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto clockSeed = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const ParsedArguments parsed = parseArguments(arguments, clockSeed);
    if (!parsed.error.empty()) {
        std::cerr << kProgram << ": " << parsed.error << "\n"
                  << travolinde::tr("Prova 'travolinde-arena --help'.\n");
        return kUsageStatus;
    }
    if (parsed.help) {
        std::cout << helpText();
        return finishOutput(0);
    }
    if (parsed.version) {
        std::cout << versionText();
        return finishOutput(0);
    }

    if (parsed.signature) {
        std::vector<int> levels = parsed.options.levels;
        if (!parsed.levelsChosen) {
            levels.clear();
            for (const Level& level : travolinde::levels())
                levels.push_back(level.number);
        }
        std::cout << signatureLines(levels);
        return finishOutput(0);
    }

    if (!parsed.analyseFile.empty()) {
        std::ifstream records(parsed.analyseFile, std::ios::binary);
        if (!records) {
            std::cerr << kProgram << ": non posso leggere " << parsed.analyseFile << "\n";
            return kFileStatus;
        }
        const int status = analyseRecords(records, std::cout, std::cerr, parsed.options.csv);
        return finishOutput(status);
    }

    RunWatch watch;
    watch.total
        = static_cast<long long>(parsed.options.levels.size() * parsed.options.opponents.size())
        * parsed.options.matches;
    AppendFile records;
    if (!parsed.recordsFile.empty()) {
        if (!records.open(parsed.recordsFile)) {
            std::cerr << kProgram << ": non posso scrivere " << parsed.recordsFile << ": "
                      << records.error() << "\n";
            return kFileStatus;
        }
        watch.records = &records;
        watch.recordsPath = parsed.recordsFile;
    }
    ProgressLine progress;
    // The terminal check looks at standard error, where the progress line goes.
    if (standardErrorIsTerminal())
        watch.progress = &progress;
    const ArenaReport report = runArena(parsed.options, watch);
    progress.clear();

    std::cout << (parsed.options.csv ? csvReport(report, parsed.options)
                                     : textReport(report, parsed.options));
    if (!parsed.ratingsFile.empty()) {
        // The command that made the file, without the file's own name.
        std::string command(kProgram);
        for (int a = 1; a < argc; ++a) {
            const std::string_view argument = argv[a];
            if (argument == "--ratings") {
                ++a;
                continue;
            }
            if (argument.starts_with("--ratings="))
                continue;
            command += ' ';
            command += argument;
        }
        if (!writeWhole(
                parsed.ratingsFile, ratingsJson(fitLevelRatings(report.pairings), command))) {
            std::cerr << kProgram << ": non posso scrivere " << parsed.ratingsFile << "\n";
            return kFileStatus;
        }
    }
    const int status = finishOutput(0);
    if (status != 0)
        return status;
    if (watch.recordsLost > 0) {
        std::cerr << kProgram << ": " << watch.recordsLost
                  << (watch.recordsLost == 1 ? " partita non scritta" : " partite non scritte")
                  << " in " << parsed.recordsFile << "\n";
        return kRecordsStatus;
    }
    return 0;
}
