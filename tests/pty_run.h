// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real program on the slave side of a fresh pseudo-terminal; the test holds the master.
// Either the program leads the terminal's session itself, as a terminal's own command does
// (`tmux new travolinde`, `xterm -e travolinde`), or a small job-control shell leads it and
// runs the program as a job in a process group of its own, so Ctrl-Z really stops it.

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

namespace travolinde::testing {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline constexpr std::string_view kKeyPrompt = "Premere un tasto per continuare . . . ";
inline constexpr std::string_view kResetColours = "\x1b[0m";
inline constexpr std::string_view kClearWindow = "\x1b[H\x1b[2J\x1b[3J";

struct PtyOptions {
    unsigned short columns = 100;
    unsigned short rows = 40;
    bool asJob = false; // under the job-control shell
    std::vector<int> ignored = {}; // signals the caller hands over as ignored
    const char* term = nullptr; // TERM for the program, when not the test's own
    std::vector<const char*> arguments = {}; // after the program's name
    std::vector<const char*> environment = {}; // "NAME=value" settings added for the program
    const char* program = TRAVOLINDE_BINARY;
};

class PtyRun {
public:
    pid_t pid = -1; // the game
    int master = -1;
    std::string output;

    explicit PtyRun(const PtyOptions& options = {})
        : options_(options)
    {
        int report[2] = {-1, -1};
        int command[2] = {-1, -1};
        if (options.asJob && (pipe(report) != 0 || pipe(command) != 0))
            return;
        struct winsize size { };
        size.ws_row = options.rows;
        size.ws_col = options.columns;
        const pid_t child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            if (options.asJob)
                runShell(report[1], command[0]);
            startGame();
        }
        if (!options.asJob) {
            pid = child;
            return;
        }
        shell_ = child;
        close(report[1]);
        close(command[0]);
        report_ = report[0];
        command_ = command[1];
        pid_t game = -1;
        if (readReport(&game, sizeof game, 10s))
            pid = game;
    }

    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    ~PtyRun()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            if (!options_.asJob)
                waitpid(pid, nullptr, 0);
        }
        if (shell_ > 0) {
            kill(shell_, SIGKILL);
            waitpid(shell_, nullptr, 0);
        }
        for (int fd : {master, report_, command_}) {
            if (fd >= 0)
                close(fd);
        }
    }

    // Reads what the program wrote within `wait`; false once the terminal is closed.
    bool readSome(std::chrono::milliseconds wait)
    {
        if (master < 0)
            return false;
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

    // Waits for `text` to appear at or after `from` in the output.
    bool waitForOutput(std::string_view text, Clock::duration limit, std::size_t from = 0)
    {
        const auto deadline = Clock::now() + limit;
        while (output.find(text, from) == std::string::npos) {
            if (Clock::now() > deadline || !readSome(50ms))
                return false;
        }
        return true;
    }

    // Keeps reading for a while: what the program writes meanwhile lands in `output`.
    void drain(Clock::duration span)
    {
        const auto deadline = Clock::now() + span;
        while (Clock::now() < deadline && readSome(20ms)) { }
    }

    struct termios mode() const
    {
        struct termios mode { };
        tcgetattr(master, &mode);
        return mode;
    }

    bool keyMode() const { return (mode().c_lflag & (ICANON | ECHO)) == 0; }
    bool lineMode() const { return (mode().c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }

    // The key wait has put the terminal in one-key mode: no line editing, no echo.
    bool waitForKeyMode(Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!keyMode()) {
            if (Clock::now() > deadline)
                return false;
            readSome(5ms);
        }
        return true;
    }

    void type(std::string_view keys) const
    {
        ssize_t ignored = write(master, keys.data(), keys.size());
        (void)ignored;
    }

    // The program as the terminal's own command: collects the rest of the output and its exit
    // status; false if it outlives the limit.
    bool waitForExit(Clock::duration limit, int& status)
    {
        if (options_.asJob)
            return nextStatus(status, limit) && (WIFEXITED(status) || WIFSIGNALED(status));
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

    // A job: the next change of state the shell saw (stopped, continued, ended).
    bool nextStatus(int& status, Clock::duration limit)
    {
        if (!readReport(&status, sizeof status, limit))
            return false;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            pid = -1;
        return true;
    }

    // A job: `fg` gives it the terminal and continues it, `bg` only continues it.
    void foreground() const { sendCommand('f'); }
    void background() const { sendCommand('b'); }

private:
    PtyOptions options_;
    pid_t shell_ = -1;
    int report_ = -1;
    int command_ = -1;

    void startGame()
    {
        struct rlimit noCore { };
        setrlimit(RLIMIT_CORE, &noCore); // Ctrl-\ must not leave a core file behind
        for (int signal : options_.ignored)
            std::signal(signal, SIG_IGN);
        if (options_.term)
            setenv("TERM", options_.term, 1);
        // Colours as the game writes them by default, whatever the test's own environment says.
        unsetenv("NO_COLOR");
        for (const char* setting : options_.environment)
            putenv(const_cast<char*>(setting));
        std::vector<char*> arguments {const_cast<char*>(options_.program)};
        for (const char* argument : options_.arguments)
            arguments.push_back(const_cast<char*>(argument));
        arguments.push_back(nullptr);
        execv(options_.program, arguments.data());
        _exit(127);
    }

    // The smallest job-control shell: it runs the game as a foreground job, takes the terminal
    // back when the job stops, reports every change of the job's state and obeys fg and bg.
    [[noreturn]] void runShell(int report, int command)
    {
        std::signal(SIGTTOU, SIG_IGN);
        const pid_t game = fork();
        if (game == 0) {
            setpgid(0, 0);
            while (tcgetpgrp(STDIN_FILENO) != getpgrp())
                usleep(1000);
            std::signal(SIGTTOU, SIG_DFL);
            close(report);
            close(command);
            startGame();
        }
        setpgid(game, game);
        tcsetpgrp(STDIN_FILENO, game);
        ssize_t ignored = write(report, &game, sizeof game);
        (void)ignored;
        for (;;) {
            int status = 0;
            if (waitpid(game, &status, WUNTRACED | WCONTINUED | WNOHANG) == game) {
                if (WIFSTOPPED(status))
                    tcsetpgrp(STDIN_FILENO, getpgrp());
                ignored = write(report, &status, sizeof status);
                (void)ignored;
            }
            struct pollfd p {
                command, POLLIN, 0
            };
            char order = 0;
            if (poll(&p, 1, 5) > 0) {
                if (read(command, &order, 1) != 1)
                    _exit(0);
                if (order == 'f')
                    tcsetpgrp(STDIN_FILENO, game);
                kill(-game, SIGCONT);
            }
        }
    }

    void sendCommand(char order) const
    {
        ssize_t ignored = write(command_, &order, 1);
        (void)ignored;
    }

    bool readReport(void* into, std::size_t size, Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            readSome(0ms); // keep the terminal's buffer from filling up
            struct pollfd p {
                report_, POLLIN, 0
            };
            if (poll(&p, 1, 20) > 0)
                return read(report_, into, size) == static_cast<ssize_t>(size);
        }
        return false;
    }
};

} // namespace travolinde::testing
