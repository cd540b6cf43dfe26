// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a pseudo-terminal, interrupted while it waits for a key: the terminal
// must get its line mode, its echo and its own colours back, whatever the signal.

#include "pty_run.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace travolinde::testing;

struct Interruption {
    const char* name;
    int signal;
    char typed; // the key typed on the terminal for it, or 0 to send it with kill
};

// Shown by the test's name and wherever GoogleTest prints the parameter.
void PrintTo(const Interruption& how, std::ostream* out)
{
    *out << how.name;
}

class TerminalSignals : public ::testing::TestWithParam<Interruption> { };

TEST_P(TerminalSignals, LeaveTheTerminalAsItWasFound)
{
    const Interruption how = GetParam();
    PtyRun run;
    ASSERT_GT(run.pid, 0) << "forkpty failed";

    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << "no key prompt; got:\n" << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s)) << "the key wait did not switch off line mode and echo";

    if (how.typed != 0)
        run.type(std::string(1, how.typed));
    else
        ASSERT_EQ(kill(run.pid, how.signal), 0);

    int status = 0;
    ASSERT_TRUE(run.waitForExit(10s, status)) << "the program did not end after the signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), how.signal);

    EXPECT_TRUE(run.lineMode()) << "line mode and echo not restored";
    ASSERT_GE(run.output.size(), kResetColours.size());
    EXPECT_EQ(run.output.substr(run.output.size() - kResetColours.size()), kResetColours)
        << "the terminal's own colours were not the last thing written";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals,
    ::testing::Values(Interruption {"CtrlC", SIGINT, 0x03}, Interruption {"SIGINT", SIGINT, 0},
        Interruption {"SIGTERM", SIGTERM, 0}, Interruption {"SIGHUP", SIGHUP, 0},
        // Ctrl-\ ends the program too, and must not leave the shell without echo.
        Interruption {"CtrlBackslash", SIGQUIT, 0x1c}, Interruption {"SIGQUIT", SIGQUIT, 0}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; });

// Under nohup (or `trap '' HUP`) closing the window must not end the game.
TEST(TerminalSignals, AHangupTheCallerIgnoresStaysIgnored)
{
    PtyRun run({.ignored = {SIGHUP}});
    ASSERT_GT(run.pid, 0) << "forkpty failed";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s));

    ASSERT_EQ(kill(run.pid, SIGHUP), 0);
    run.drain(300ms);
    int status = 0;
    EXPECT_EQ(waitpid(run.pid, &status, WNOHANG), 0) << "the hangup ended the game";
    EXPECT_TRUE(run.keyMode()) << "the key wait lost its mode";

    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    ASSERT_TRUE(run.waitForExit(10s, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

// A fault that ends the program through std::terminate (here an exception thrown while the
// screen is made again at a key wait) leaves the terminal as it was found too, and says so in
// one line instead of the runtime's own.
TEST(TerminalSignals, AnUncaughtExceptionLeavesTheTerminalAsItWasFound)
{
    PtyRun run({.program = TRAVOLINDE_FAULT_PROGRAM});
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s));

    struct winsize larger { };
    larger.ws_col = 120;
    larger.ws_row = 50;
    ASSERT_EQ(ioctl(run.master, TIOCSWINSZ, &larger), 0);
    int status = 0;
    ASSERT_TRUE(run.waitForExit(10s, status)) << run.output;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
    EXPECT_TRUE(run.lineMode()) << "line mode and echo not restored";
    const std::size_t reset = run.output.rfind(kResetColours);
    ASSERT_NE(reset, std::string::npos) << run.output;
    EXPECT_GT(reset, run.output.rfind("\x1b[46;93m"));
    EXPECT_NE(run.output.find("travolinde: errore interno: una prova", reset), std::string::npos)
        << run.output.substr(reset);
    EXPECT_EQ(run.output.find("terminate called"), std::string::npos);
}

} // namespace
