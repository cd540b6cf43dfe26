// The real program on a pseudo-terminal, interrupted while it waits for a key: the terminal
// must get its line mode, its echo and its own colours back, whatever the signal.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kKeyPrompt = "Premere un tasto per continuare . . . ";
constexpr std::string_view kResetColours = "\x1b[0m";

// The program on the slave side of a fresh pseudo-terminal; the test holds the master.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;
    std::string output;

    TerminalRun()
    {
        struct winsize size { };
        size.ws_row = 40;
        size.ws_col = 100;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            execl(TRAVOLINDE_BINARY, TRAVOLINDE_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~TerminalRun()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
    }

    // Reads what the program wrote within `wait`; false once the terminal is closed.
    bool readSome(std::chrono::milliseconds wait)
    {
        struct pollfd p {
            master, POLLIN, 0
        };
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0)
            return true;
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        output.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    bool waitForOutput(std::string_view text, Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        while (output.find(text) == std::string::npos) {
            if (Clock::now() > deadline || !readSome(50ms))
                return false;
        }
        return true;
    }

    // The key wait has put the terminal in one-key mode: no line editing, no echo.
    bool waitForKeyMode(Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            struct termios mode { };
            if (tcgetattr(master, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0)
                return true;
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    // Collects the rest of the output and the exit status; false if the program outlives
    // the limit.
    bool waitForExit(Clock::duration limit, int& status)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const bool open = readSome(20ms);
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                while (readSome(20ms) && Clock::now() < deadline) { }
                return true;
            }
            if (!open)
                std::this_thread::sleep_for(10ms);
            if (Clock::now() > deadline)
                return false;
        }
    }
};

struct Interruption {
    const char* name;
    int signal;
    bool typed; // Ctrl-C typed on the terminal rather than sent with kill
};

class TerminalSignals : public ::testing::TestWithParam<Interruption> { };

TEST_P(TerminalSignals, LeaveTheTerminalAsItWasFound)
{
    const Interruption how = GetParam();
    TerminalRun run;
    ASSERT_GT(run.pid, 0) << "forkpty failed";

    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << "no key prompt; got:\n" << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s)) << "the key wait did not switch off line mode and echo";

    if (how.typed) {
        const char ctrlC = 0x03;
        ASSERT_EQ(write(run.master, &ctrlC, 1), 1);
    } else {
        ASSERT_EQ(kill(run.pid, how.signal), 0);
    }

    int status = 0;
    ASSERT_TRUE(run.waitForExit(10s, status)) << "the program did not end after the signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), how.signal);

    struct termios mode { };
    ASSERT_EQ(tcgetattr(run.master, &mode), 0);
    EXPECT_NE(mode.c_lflag & ICANON, 0u) << "line mode not restored";
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << "echo not restored";

    ASSERT_GE(run.output.size(), kResetColours.size());
    EXPECT_EQ(run.output.substr(run.output.size() - kResetColours.size()), kResetColours)
        << "the terminal's own colours were not the last thing written";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals,
    ::testing::Values(Interruption {"CtrlC", SIGINT, true}, Interruption {"SIGINT", SIGINT, false},
        Interruption {"SIGTERM", SIGTERM, false}, Interruption {"SIGHUP", SIGHUP, false}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; });

} // namespace
