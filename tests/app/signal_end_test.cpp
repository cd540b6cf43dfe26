// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C, SIGTERM and SIGHUP end a game that keeps a record wherever it waits: a read from an
// open pipe or FIFO whose writer says nothing, MAESTRO's search over a pipe or on a terminal.
// Each ends it at once, by the signal (a shell sees 128 + its number), with the broken match
// written whole.

#include "pty_run.h"
#include "test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace travolinde::testing;
using travolinde::testing::readFile;

// A file of this run's own in the tests' folder.
std::string ownPath(const std::string& name)
{
    return ::testing::TempDir() + "travolinde_signal_end_" + name + "_" + std::to_string(getpid());
}

// Level 1, the person opens with A: the computer answers and the game asks for the next letter.
constexpr std::string_view kLevelOneAnswers = "\n1\n1\nA\n";
constexpr std::string_view kNextLetter = "INSERISCI POSIZIONE DI ARRIVO: ";
// MAESTRO, the person opens with A: MAESTRO searches for its start letter, seconds from a proof.
constexpr std::string_view kMaestroAnswers = "\n8\n1\nA\n";
constexpr std::string_view kThinking = "sto pensando";

// The budget of a signal's end is 100 ms; a loaded machine running the tests three at a time,
// or the sanitizers, get room, the median said either way.
Clock::duration exitBound()
{
    return travolinde::testing::fullChecks() ? 100ms : 500ms;
}

Clock::duration median(std::vector<Clock::duration> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// The record holds one whole line, the broken match marked abandoned.
void expectAbandoned(const std::string& file)
{
    ASSERT_FALSE(file.empty()) << "no record written";
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;
    EXPECT_TRUE(file.ends_with("\"result\":\"abandoned\"}\n")) << file;
    EXPECT_TRUE(file.starts_with("{\"format\":1,")) << file;
}

enum class Input { Pipe, Fifo };

struct Ending {
    const char* name;
    Input input;
    int signal;
    std::string_view answers;
    std::string_view waitFor; // the program waits here when the signal comes
    std::vector<const char*> arguments = {};
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

// One run: the program fed `answers` through a pipe or a FIFO whose writer stays open and
// silent, the signal once the program shows `waitFor`. The time from the signal to its end.
struct Ended {
    int status = 0;
    Clock::duration took {};
    std::string record;
    bool reached = false;
};

Ended endOnce(const Ending& ending, const std::string& recordFile)
{
    Ended ended;
    std::remove(recordFile.c_str());
    const std::string fifo = ownPath("fifo");
    int in[2] = {-1, -1};
    if (ending.input == Input::Pipe) {
        if (pipe(in) != 0)
            return ended;
    } else {
        std::remove(fifo.c_str());
        if (mkfifo(fifo.c_str(), 0600) != 0)
            return ended;
    }
    int out[2];
    if (pipe(out) != 0)
        return ended;
    const pid_t pid = fork();
    if (pid == 0) {
        // The signals as a shell's foreground job gets them, whatever the test runner ignores.
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        const int input = ending.input == Input::Pipe ? in[0] : open(fifo.c_str(), O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0)
                close(fd);
        std::vector<const char*> arguments {TRAVOLINDE_BINARY};
        for (const char* argument : ending.arguments)
            arguments.push_back(argument);
        arguments.push_back("--record");
        arguments.push_back(recordFile.c_str());
        arguments.push_back(nullptr);
        execv(TRAVOLINDE_BINARY, const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    close(out[1]);
    int writer = in[1];
    if (ending.input == Input::Pipe)
        close(in[0]);
    else
        writer = open(fifo.c_str(), O_WRONLY); // waits for the program to open its end
    const ssize_t wrote = write(writer, ending.answers.data(), ending.answers.size());
    (void)wrote;
    std::string output;
    const auto deadline = Clock::now() + 20s;
    while (output.find(ending.waitFor) == std::string::npos && Clock::now() < deadline) {
        struct pollfd p {
            out[0], POLLIN, 0
        };
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ended.reached = output.find(ending.waitFor) != std::string::npos;
    // Into the wait itself.
    std::this_thread::sleep_for(50ms);
    const auto signalled = Clock::now();
    kill(pid, ending.signal);
    int status = 0;
    const auto stopBy = Clock::now() + 10s;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > stopBy) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(200us);
    }
    ended.took = Clock::now() - signalled;
    ended.status = status;
    close(writer);
    close(out[0]);
    if (ending.input == Input::Fifo)
        std::remove(fifo.c_str());
    ended.record = readFile(recordFile);
    std::remove(recordFile.c_str());
    return ended;
}

class SignalEndsTheGame : public ::testing::TestWithParam<Ending> { };

TEST_P(SignalEndsTheGame, AtOnceWithItsRecordWhole)
{
    const Ending ending = GetParam();
    const std::string recordFile = ownPath(std::string(ending.name) + ".jsonl");
    const int tries = checkCount(3, 20);
    std::vector<Clock::duration> times;
    for (int k = 0; k < tries; ++k) {
        SCOPED_TRACE("try " + std::to_string(k + 1));
        const Ended ended = endOnce(ending, recordFile);
        ASSERT_TRUE(ended.reached) << "the program never reached its wait";
        ASSERT_TRUE(WIFSIGNALED(ended.status)) << "status " << ended.status;
        EXPECT_EQ(WTERMSIG(ended.status), ending.signal);
        expectAbandoned(ended.record);
        times.push_back(ended.took);
    }
    const Clock::duration middle = median(times);
    std::cout << ending.name << ": signal to exit, median of " << tries << ": "
              << milliseconds(middle) << " ms\n";
    EXPECT_LT(middle, exitBound()) << "median " << milliseconds(middle) << " ms";
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalEndsTheGame,
    ::testing::Values(Ending {"PipeSIGINT", Input::Pipe, SIGINT, kLevelOneAnswers, kNextLetter},
        Ending {"PipeSIGTERM", Input::Pipe, SIGTERM, kLevelOneAnswers, kNextLetter},
        Ending {"PipeSIGHUP", Input::Pipe, SIGHUP, kLevelOneAnswers, kNextLetter},
        Ending {"FifoSIGINT", Input::Fifo, SIGINT, kLevelOneAnswers, kNextLetter},
        Ending {"FifoSIGTERM", Input::Fifo, SIGTERM, kLevelOneAnswers, kNextLetter},
        Ending {"FifoSIGHUP", Input::Fifo, SIGHUP, kLevelOneAnswers, kNextLetter},
        // MAESTRO's search for its start letter takes its whole budget of 2.5 s over a pipe:
        // the signal cuts it short.
        Ending {
            "MaestroSearchSIGINT", Input::Pipe, SIGINT, kMaestroAnswers, kThinking, {"--maestro"}},
        Ending {"MaestroSearchSIGTERM", Input::Fifo, SIGTERM, kMaestroAnswers, kThinking,
            {"--maestro"}},
        Ending {
            "MaestroSearchSIGHUP", Input::Pipe, SIGHUP, kMaestroAnswers, kThinking, {"--maestro"}}),
    [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

// The first letter A to Z that neither path on the last screen holds.
char freeLetter(const std::string& output)
{
    const std::string screen = output.substr(output.rfind(kClearWindow));
    std::string taken;
    for (const std::string_view path : {"PERCORSO GIOCATORE: ", "PERCORSO COMPUTER: "}) {
        const std::size_t at = screen.find(path);
        if (at == std::string::npos)
            continue;
        const std::size_t end = screen.find('\n', at);
        for (std::size_t k = at + path.size(); k < end; ++k)
            if (std::isalpha(static_cast<unsigned char>(screen[k])))
                taken += static_cast<char>(std::toupper(static_cast<unsigned char>(screen[k])));
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (taken.find(letter) == std::string::npos)
            return letter;
    return '?';
}

// Ctrl-C at the terminal while MAESTRO searches for its letter of turn 1, 24 letters free: the
// terminal is back in line mode, and the shell's, as soon as the program has ended, within the
// budget, with the record written.
TEST(SignalEndsTheGame, CtrlCWhileMaestroThinksGivesTheTerminalBackAtOnce)
{
    const std::string recordFile = ownPath("terminal.jsonl");
    // The game keeps a Ctrl-C its caller ignores ignored (as a job started with `&` by a shell
    // without job control has it): this test is its caller.
    std::signal(SIGINT, SIG_DFL);
    const int tries = checkCount(3, 20);
    std::vector<Clock::duration> times;
    for (int k = 0; k < tries; ++k) {
        SCOPED_TRACE("try " + std::to_string(k + 1));
        std::remove(recordFile.c_str());
        PtyRun run({.arguments = {"--maestro", "--record", recordFile.c_str()}});
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
        ASSERT_TRUE(run.waitForKeyMode(10s));
        run.type("x");
        ASSERT_TRUE(run.waitForOutput("MENU DELLE OPZIONI:", 10s));
        run.type("8\r");
        ASSERT_TRUE(run.waitForOutput("CHI COMINCIA LA PARTITA?", 10s));
        run.type("2\r");
        ASSERT_TRUE(run.waitForOutput("INSERISCI POSIZIONE DI PARTENZA: ", 20s));
        std::size_t from = run.output.size();
        run.drain(100ms);
        run.type(std::string(1, freeLetter(run.output)) + "\r");
        ASSERT_TRUE(run.waitForOutput(kThinking, 10s, from)) << run.output.substr(from);
        run.drain(200ms);
        const auto pressed = Clock::now();
        run.type("\x03");
        int status = 0;
        // waitForExit reads what is left for a while after the end: the time is taken at the
        // end itself.
        Clock::time_point ended {};
        const auto stopBy = Clock::now() + 10s;
        while (Clock::now() < stopBy) {
            run.readSome(0ms);
            if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
                ended = Clock::now();
                run.pid = -1;
                break;
            }
            std::this_thread::sleep_for(200us);
        }
        ASSERT_NE(ended, Clock::time_point {}) << "the program did not end after Ctrl-C";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
        EXPECT_TRUE(run.lineMode()) << "the terminal was left in key mode";
        expectAbandoned(readFile(recordFile));
        times.push_back(ended - pressed);
    }
    std::remove(recordFile.c_str());
    const Clock::duration middle = median(times);
    std::cout << "Ctrl-C while MAESTRO thinks: to the terminal back, median of " << tries << ": "
              << milliseconds(middle) << " ms\n";
    EXPECT_LT(middle, exitBound()) << "median " << milliseconds(middle) << " ms";
}

} // namespace
