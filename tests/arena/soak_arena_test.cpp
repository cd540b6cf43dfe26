// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs of the real programs: one game process over pipes plays match after match, driven
// by a player that reads each screen and answers its prompt (random free letters, some wrong
// answers, matches left for the menu, the help and the information between them); a second
// one does the same with the analysis and MAESTRO; the arena writes the records of many
// matches. Afterwards every match is in its record file, whole, and the arena's analysis reads
// them all; the game's resident memory has not grown and it holds the descriptors it started
// with.
//
// A short form runs with the other tests (500 matches; 8 with the analysis, 2 of them against
// MAESTRO; 700 in the arena); TRAVOLINDE_FULL_CHECKS=1 plays 10,000 matches (200 with the
// analysis, 30 of them against MAESTRO) and has the arena write 100,002 records.

#include "arena/record_analysis.h"
#include "arena/record_reader.h"
#include "engine/match.h"
#include "levels/level_table.h"
#include "test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace travolinde {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's run time holds freed memory for a while and plays far slower.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A figure of the process's /proc/PID/status, in kB; -1 when missing.
long statusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

int openDescriptors(pid_t pid)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
        std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++count;
    return count;
}

// The prompts the game ends its output with when it waits for a line.
constexpr std::string_view kKeyPrompt = "Premere un tasto per continuare . . . ";
constexpr std::string_view kMenuPrompt = "SCEGLI L'OPZIONE O IL LIVELLO CHE PREFERISCI: ";
constexpr std::string_view kWhoStartsPrompt = "QUALE SCELTA VUOI FARE? ";
constexpr std::string_view kStartPrompt = "INSERISCI POSIZIONE DI PARTENZA: ";
constexpr std::string_view kNextPrompt = "INSERISCI POSIZIONE DI ARRIVO: ";
constexpr std::string_view kReplayPrompt = "(S/N) ";
constexpr std::string_view kPrompts[]
    = {kKeyPrompt, kMenuPrompt, kWhoStartsPrompt, kStartPrompt, kNextPrompt, kReplayPrompt};

// The game on two pipes, its standard error in a file.
class Game {
public:
    Game(const std::vector<std::string>& arguments, const std::string& errorPath)
    {
        int toGame[2], fromGame[2];
        if (pipe(toGame) != 0 || pipe(fromGame) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(toGame[0], 0);
            dup2(fromGame[1], 1);
            const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1], err})
                close(fd);
            std::vector<char*> argv {const_cast<char*>(TRAVOLINDE_BINARY)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(TRAVOLINDE_BINARY, argv.data());
            _exit(127);
        }
        close(toGame[0]);
        close(fromGame[1]);
        in_ = toGame[1];
        out_ = fromGame[0];
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game()
    {
        if (in_ >= 0)
            close(in_);
        if (out_ >= 0)
            close(out_);
        if (pid > 0 && !reaped_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Reads until the output ends with a prompt: gives it, or an empty view at the end of the
    // output or after `patience` without one.
    std::string_view awaitPrompt(std::chrono::seconds patience)
    {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            for (std::string_view prompt : kPrompts)
                if (page.ends_with(prompt))
                    return prompt;
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return {};
            pollfd ready {out_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[65536];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            page.append(buffer, static_cast<std::size_t>(got));
            // Only the current screen is kept: its form feed starts it.
            if (const std::size_t feed = page.rfind('\f'); feed != std::string::npos)
                page.erase(0, feed + 1);
            else if (page.size() > (1u << 20))
                page.erase(0, page.size() - (1u << 16));
        }
    }

    bool answer(const std::string& line)
    {
        const std::string text = line + "\n";
        return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Closes the input and waits for the end: the exit status, or -1.
    int finish()
    {
        close(in_);
        in_ = -1;
        int status = 0;
        waitpid(pid, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;
    std::string page; // the output since the last form feed

private:
    int in_ = -1;
    int out_ = -1;
    bool reaped_ = false;
};

// The free letters of the board on the current screen: the capitals inside the frame.
std::vector<char> freeLetters(const std::string& page)
{
    std::vector<char> free;
    const std::string rule = " " + std::string(83, '@') + "\n";
    std::size_t at = page.find(rule);
    if (at == std::string::npos)
        return free;
    at += rule.size();
    for (int row = 0; row < kRows; ++row) {
        const std::size_t end = page.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string line = page.substr(at, end - at);
        for (int col = 0; col < kCols; ++col) {
            const std::size_t x = 3 + 2 * static_cast<std::size_t>(col);
            if (x < line.size() && line[x] >= 'A' && line[x] <= 'Z')
                free.push_back(line[x]);
        }
        at = end + 1;
    }
    return free;
}

struct SoakPlan {
    std::vector<std::string> arguments; // besides --record FILE
    int matches = 0;
    // Matches at level 8, MAESTRO, played first; the others go round levels 1 to 7.
    int maestroMatches = 0;
    int memoryEarly = 0, memoryLate = 0; // the matches after which resident memory is read
    std::uint64_t seed = 1;
    std::chrono::seconds patience {60}; // the longest wait for one prompt
};

struct SoakRun {
    int status = -1;
    int matches = 0; // begun: each ends in one record, finished or left
    int abandoned = 0; // left with "0"
    int wrongAnswers = 0;
    long earlyKb = -1, lateKb = -1;
    int descriptorsAtStart = -1, descriptorsAtEnd = -1;
    std::string errors; // the game's standard error
    std::string stuck; // the screen where the driver got no prompt, if it did not
    double seconds = 0.0;
};

SoakRun soak(const SoakPlan& plan, const std::string& records)
{
    SoakRun run;
    const std::string errorPath = testing::tempPath("soak", "stderr");
    std::vector<std::string> arguments = plan.arguments;
    arguments.push_back("--record");
    arguments.push_back(records);
    const auto start = Clock::now();
    Game game(arguments, errorPath);
    if (game.pid <= 0) {
        run.stuck = "the game did not start";
        return run;
    }
    std::mt19937_64 random(plan.seed);
    auto chance = [&random](int inHundred) { return static_cast<int>(random() % 100) < inHundred; };
    bool leaving = false;
    bool measured = false;
    for (;;) {
        const std::string_view prompt = game.awaitPrompt(plan.patience);
        if (prompt.empty()) {
            if (!leaving)
                run.stuck = game.page.substr(game.page.size() > 3000 ? game.page.size() - 3000 : 0);
            break;
        }
        std::string reply;
        if (prompt == kKeyPrompt) {
            reply = "";
        } else if (prompt == kMenuPrompt) {
            if (run.descriptorsAtStart < 0)
                run.descriptorsAtStart = openDescriptors(game.pid);
            if (!measured && run.matches >= plan.memoryEarly) {
                run.earlyKb = statusKb(game.pid, "VmRSS");
                measured = true;
            }
            if (run.matches == plan.matches) {
                run.lateKb = statusKb(game.pid, "VmRSS");
                run.descriptorsAtEnd = openDescriptors(game.pid);
                reply = "d";
                leaving = true;
            } else if (chance(2)) {
                // The help, the information or a wrong answer between matches.
                const char* detours[] = {"b", "c", "x", "9"};
                reply = detours[random() % 4];
                run.wrongAnswers += (reply == "x" || reply == "9") ? 1 : 0;
            } else {
                const int level = run.matches < plan.maestroMatches
                    ? kMaestroLevel
                    : 1 + (run.matches - plan.maestroMatches) % 7;
                reply = std::to_string(level);
            }
        } else if (prompt == kWhoStartsPrompt) {
            if (chance(2)) {
                reply = "4";
                ++run.wrongAnswers;
            } else {
                reply = std::to_string(1 + random() % 3);
                ++run.matches;
            }
        } else if (prompt == kStartPrompt || prompt == kNextPrompt) {
            const std::vector<char> free = freeLetters(game.page);
            if (free.empty()) {
                run.stuck = "no free letter on the screen:\n" + game.page;
                break;
            }
            if (chance(1)) {
                // Left for the menu: recorded as abandoned.
                reply = "0";
                ++run.abandoned;
            } else if (chance(3)) {
                const char* wrong[] = {"a", "AB", "?", "", "1"};
                reply = wrong[random() % 5];
                ++run.wrongAnswers;
            } else {
                reply = std::string(1, free[random() % free.size()]);
            }
        } else if (prompt == kReplayPrompt) {
            // Back to the menu even after the last match: memory is read there, with the
            // match's players and tables gone.
            reply = "S";
        }
        if (!game.answer(reply))
            break;
        game.page.clear();
    }
    run.status = game.finish();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ifstream errors(errorPath, std::ios::binary);
    std::stringstream text;
    text << errors.rdbuf();
    run.errors = text.str();
    std::remove(errorPath.c_str());
    return run;
}

// Every line of the file is a whole record; the counts of all and of the abandoned ones, and
// the arena's analysis reads them all (with no time to spare, which only leaves positions
// unproven).
void checkRecords(const std::string& path, int matches, int abandoned)
{
    std::ifstream file(path, std::ios::binary);
    int lines = 0, left = 0;
    for (std::string line; std::getline(file, line);) {
        ++lines;
        const arena::ReadRecord read = arena::readRecord(line);
        ASSERT_TRUE(read.record) << "line " << lines << ": " << read.error;
        left += read.record->result == std::nullopt ? 1 : 0;
    }
    EXPECT_EQ(lines, matches);
    EXPECT_EQ(left, abandoned);

    std::ifstream again(path, std::ios::binary);
    std::ostringstream out, err;
    EXPECT_EQ(arena::analyseRecords(
                  again, out, err, false, std::chrono::nanoseconds(0), std::size_t {1} << 20),
        0)
        << err.str();
    EXPECT_NE(out.str().find("ANALISI DI " + std::to_string(matches) + " PARTITE (0 SCARTATE)"),
        std::string::npos)
        << out.str();
}

void checkSoak(const SoakRun& run, const SoakPlan& plan)
{
    ASSERT_TRUE(run.stuck.empty()) << "the driver got no prompt after:\n" << run.stuck;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.matches, plan.matches);
    std::printf("soak: %d matches (%d left with 0, %d wrong answers) in %.1f s; resident %ld kB "
                "after %d, %ld kB after %d; descriptors %d at the start, %d at the end\n",
        run.matches, run.abandoned, run.wrongAnswers, run.seconds, run.earlyKb, plan.memoryEarly,
        run.lateKb, plan.matches, run.descriptorsAtStart, run.descriptorsAtEnd);
    EXPECT_EQ(run.descriptorsAtEnd, run.descriptorsAtStart);
    if (!kSanitized) {
        ASSERT_GT(run.earlyKb, 0);
        EXPECT_LE(run.lateKb, run.earlyKb + 1024);
    }
}

TEST(Soak, OneGameProcessPlaysMatchAfterMatch)
{
    SoakPlan plan;
    plan.matches = testing::fullChecks() ? 10000 : kSanitized ? 100 : 500;
    plan.memoryEarly = plan.matches / 10;
    const std::string records = testing::tempPath("soak", "records.jsonl");
    std::remove(records.c_str());
    const SoakRun run = soak(plan, records);
    checkSoak(run, plan);
    checkRecords(records, run.matches, run.abandoned);
    std::remove(records.c_str());
}

// The analysis after every finished match, and MAESTRO: worker threads, solver tables taken
// and given back match after match.
//
// On a pipe the answers come at once, so the analysis proves each finished match's position of
// turn 1 after the result, as long as that takes: about ten seconds a match on a quiet machine.
// The short form plays 8 matches, 2 of them MAESTRO's, in about a minute; the sanitizers'
// builds would take many minutes and leave it to the others.
TEST(Soak, TheAnalysisAndMaestroMatchAfterMatch)
{
    if (kSanitized && !testing::fullChecks())
        GTEST_SKIP() << "the analysis's proofs take minutes under a sanitizer";
    SoakPlan plan;
    plan.arguments = {"--maestro", "--analysis"};
    plan.matches = testing::fullChecks() ? 200 : 8;
    plan.maestroMatches = testing::fullChecks() ? 30 : 2;
    // Read after the first match at the earliest: MAESTRO's first match warms up what every
    // later one reuses (its threads' allocator arenas), which is not growth match after match.
    plan.memoryEarly = std::max(1, plan.matches / 10);
    plan.patience = std::chrono::seconds(kSanitized ? 600 : 180);
    plan.seed = 2;
    const std::string records = testing::tempPath("soak", "records.jsonl");
    std::remove(records.c_str());
    const SoakRun run = soak(plan, records);
    checkSoak(run, plan);
    checkRecords(records, run.matches, run.abandoned);
    std::remove(records.c_str());
}

// The arena's records of many matches: every one written, whole, and read back.
TEST(Soak, TheArenaRecordsEveryMatch)
{
    // Seven levels against a random player: 7 x 14,286 = 100,002 matches.
    const int perLevel = testing::fullChecks() ? 14286 : kSanitized ? 20 : 100;
    const std::string records = testing::tempPath("soak", "arena.jsonl");
    std::remove(records.c_str());
    const auto start = Clock::now();
    const std::string command = std::string("\"") + TRAVOLINDE_ARENA
        + "\" --level 1-7 --opponent random --seed 3 --matches " + std::to_string(perLevel)
        + " --records \"" + records + "\" > /dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::printf("arena: %d matches recorded in %.1f s\n", 7 * perLevel,
        std::chrono::duration<double>(Clock::now() - start).count());
    checkRecords(records, 7 * perLevel, 0);
    std::remove(records.c_str());
}

} // namespace
} // namespace travolinde
