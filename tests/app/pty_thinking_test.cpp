// SPDX-License-Identifier: GPL-3.0-or-later
// MAESTRO thinks on the player's time in the real program on a pseudo-terminal: keys, Ctrl-Z
// with `fg`, and Ctrl-C act at once while its search runs on another thread.

#include "pty_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace travolinde::testing;

constexpr std::string_view kMenu = "MENU DELLE OPZIONI:";
constexpr std::string_view kWhoStarts = "CHI COMINCIA LA PARTITA?";
constexpr std::string_view kStartLetter = "INSERISCI POSIZIONE DI PARTENZA: ";
constexpr std::string_view kNextLetter = "INSERISCI POSIZIONE DI ARRIVO: ";
constexpr std::string_view kThinking = "sto pensando";
// The searches ahead at 24 free letters, the person's start letter's answers, take minutes to
// end by themselves: an answer that waited on them would miss this by far, while a loaded
// machine or the sanitizers never come near it.
constexpr auto kBeforeTheSearchEnds = 10s;

TEST(ThinkingOnThePlayersTime, KeysAndSignalsActAtOnce)
{
    PtyRun run({.asJob = true, .arguments = {"--maestro"}});
    ASSERT_GT(run.pid, 0) << "the program did not start";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s));
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s)) << run.output;
    run.type("8\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s)) << run.output;
    // MAESTRO opens: once its start letter is down, it thinks while the person chooses.
    run.type("2\r");
    ASSERT_TRUE(run.waitForOutput(kStartLetter, 20s)) << run.output;
    run.drain(300ms);
    // On Linux the search shows as a thread of its own beside the key wait.
    const std::string tasks = "/proc/" + std::to_string(run.pid) + "/task";
    if (std::filesystem::exists(tasks)) {
        const auto threads = std::distance(
            std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator());
        EXPECT_GE(threads, 2) << "no search while the person chooses";
    }

    // A wrong answer and its key wait, then the key that ends it.
    std::size_t from = run.output.size();
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, kBeforeTheSearchEnds, from))
        << "the wrong answer waited on the search:\n"
        << run.output.substr(from);
    ASSERT_TRUE(run.waitForKeyMode(10s));

    // Ctrl-Z stops the whole program, its search too, and hands the terminal back clean.
    run.type("\x1a");
    int status = 0;
    ASSERT_TRUE(run.nextStatus(status, 10s)) << "Ctrl-Z did not stop the game";
    ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << "status " << status;
    run.drain(100ms);
    EXPECT_TRUE(run.lineMode()) << "stopped with the terminal in key mode";
    EXPECT_TRUE(run.output.ends_with(kResetColours)) << "stopped in the game's colours";
    run.foreground();
    ASSERT_TRUE(run.nextStatus(status, 10s) && WIFCONTINUED(status)) << "status " << status;
    ASSERT_TRUE(run.waitForKeyMode(10s)) << "fg did not bring the key wait back";

    from = run.output.size();
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kStartLetter, kBeforeTheSearchEnds, from))
        << "the key waited on the search:\n"
        << run.output.substr(from);

    // Ctrl-C ends the program at once, with the search still under way.
    run.drain(200ms);
    run.type("\x03");
    ASSERT_TRUE(run.nextStatus(status, 5s)) << "Ctrl-C did not end the game";
    run.drain(50ms);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        << "status " << status << "; the end of the output:\n"
        << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 6000));
    EXPECT_TRUE(run.lineMode()) << "the terminal was left in key mode";
    EXPECT_TRUE(run.output.ends_with(kResetColours)) << "the game's colours were left on";
}

// Ctrl-Z in the middle of MAESTRO's search for its start letter answering the player's (2.5 s,
// never a proof at 25 free letters), stopped for longer than that: after `fg` the search goes
// on for the rest of its budget, the time stopped being no time to think.
TEST(ThinkingOnThePlayersTime, TimeStoppedIsNotThinkingTime)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds a signal back until the program reaches a call it watches, which
    // a search may not do for a long part of its second: the stop comes too late to tell.
    GTEST_SKIP() << "the stop signal is held back under ThreadSanitizer";
#endif
    PtyRun run({.asJob = true, .arguments = {"--maestro"}});
    ASSERT_GT(run.pid, 0) << "the program did not start";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s));
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s)) << run.output;
    run.type("8\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s)) << run.output;
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput(kStartLetter, 10s)) << run.output;
    std::size_t from = run.output.size();
    run.type("A\r");
    ASSERT_TRUE(run.waitForOutput(kThinking, 10s, from)) << run.output.substr(from);
    const auto announced = Clock::now();
    run.drain(200ms);
    run.type("\x1a");
    int status = 0;
    ASSERT_TRUE(run.nextStatus(status, 10s)) << "Ctrl-Z did not stop the game";
    ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << "status " << status;
    if (Clock::now() - announced > 600ms || run.output.find(kNextLetter, from) != std::string::npos)
        GTEST_SKIP() << "the machine was too slow to stop the search early in its second";
    std::this_thread::sleep_for(3000ms);
    run.drain(0ms);
    from = run.output.size();
    const auto resumed = Clock::now();
    run.foreground();
    ASSERT_TRUE(run.nextStatus(status, 10s) && WIFCONTINUED(status)) << "status " << status;
    ASSERT_TRUE(run.waitForOutput(kNextLetter, 10s, from)) << run.output.substr(from);
    // Had the 3 s stopped counted as thinking, the budget would be spent and the letter would
    // come at once after fg. At most 0.6 s of it went before the stop; the search may still end
    // before the rest of its budget when it proves the position sooner (a fast machine, an easy
    // deal), so the bound is the "at once", not the whole remaining budget.
    EXPECT_GT(Clock::now() - resumed, 400ms) << "the search ended at once after fg";
    run.type("\x03");
    ASSERT_TRUE(run.nextStatus(status, 5s)) << "Ctrl-C did not end the game";
}

// Keys typed while MAESTRO searches for its start letter: the screen drawn for the next
// question wipes the terminal's own echo of them, so the game shows them after the question,
// as typed, before it answers them; a line still being typed goes on from there.
struct TypedAhead {
    const char* name;
    const char* during; // typed while MAESTRO thinks
    const char* after; // typed once the question shows them
};

void PrintTo(const TypedAhead& typed, std::ostream* out)
{
    *out << typed.name;
}

class TypedWhileMaestroThinks : public ::testing::TestWithParam<TypedAhead> { };

TEST_P(TypedWhileMaestroThinks, ShowsUpAtTheQuestion)
{
    const TypedAhead typed = GetParam();
    PtyRun run({.arguments = {"--maestro"}});
    ASSERT_GT(run.pid, 0) << "the program did not start";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s));
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s)) << run.output;
    run.type("8\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s)) << run.output;
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput(kStartLetter, 10s)) << run.output;
    std::size_t from = run.output.size();
    run.type("A\r");
    ASSERT_TRUE(run.waitForOutput(kThinking, 10s, from)) << run.output.substr(from);
    from = run.output.size();
    run.type(typed.during);
    ASSERT_TRUE(run.waitForOutput(kNextLetter, 20s, from)) << run.output.substr(from);
    const std::size_t question = run.output.find(kNextLetter, from) + kNextLetter.size();
    run.type(typed.after);
    // "1" is no letter: its error comes, under the "1" and the Enter the person sees, as after
    // a line typed at the question.
    constexpr std::string_view kNoLetter = "IL CARATTERE USATO NON E' UNA LETTERA";
    ASSERT_TRUE(run.waitForOutput(kNoLetter, 10s, question)) << run.output.substr(question);
    const std::size_t error = run.output.find(kNoLetter, question);
    EXPECT_EQ(run.output.substr(question, error - question), "1\r\n\r\n ERRORE, ")
        << run.output.substr(question);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedWhileMaestroThinks,
    ::testing::Values(
        TypedAhead {"AWholeLine", "1\r", ""}, TypedAhead {"ALineBeingTyped", "1", "\r"}),
    [](const ::testing::TestParamInfo<TypedAhead>& info) { return info.param.name; });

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

// From turn 1 on, MAESTRO having opened: while the person chooses, MAESTRO searches the
// positions the answers lead to on a thread of its own, searches of 22 free letters that take
// minutes to end by themselves. The person's answer stops them at once: the next screen, with
// MAESTRO's thinking for its letter of turn 2, and then that letter, follow within its budget,
// never after the searches ahead.
TEST(ThinkingOnThePlayersTime, FromTurnOneTheAnswerStopsTheSearchAtOnce)
{
    PtyRun run({.arguments = {"--maestro"}});
    ASSERT_GT(run.pid, 0) << "the program did not start";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s));
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s)) << run.output;
    run.type("8\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s)) << run.output;
    run.type("2\r");
    ASSERT_TRUE(run.waitForOutput(kStartLetter, 20s)) << run.output;
    std::size_t from = run.output.size();
    run.type(std::string(1, freeLetter(run.output)) + "\r");
    // MAESTRO's answer to it, then its letter of turn 1, each within its budget of 2.5 s.
    ASSERT_TRUE(run.waitForOutput(kNextLetter, 20s, from)) << run.output.substr(from);
    ASSERT_NE(run.output.find(" TURNO: 1 ", from), std::string::npos) << run.output.substr(from);
    run.drain(1s);
    const std::string tasks = "/proc/" + std::to_string(run.pid) + "/task";
    if (std::filesystem::exists(tasks)) {
        const auto threads = std::distance(
            std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator());
        EXPECT_GE(threads, 2) << "no search while the person chooses";
    }
    from = run.output.size();
    run.type(std::string(1, freeLetter(run.output)) + "\r");
    // 10 s: MAESTRO's own budget for its letter and room for a loaded machine, far less than
    // the searches ahead would take to end by themselves.
    ASSERT_TRUE(run.waitForOutput(kThinking, 10s, from)) << run.output.substr(from);
    ASSERT_TRUE(run.waitForOutput(kNextLetter, 10s, from)) << run.output.substr(from);
    EXPECT_NE(run.output.find(" TURNO: 2 ", from), std::string::npos) << run.output.substr(from);
}

} // namespace
