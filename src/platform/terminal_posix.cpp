#include "platform/terminal.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace travolinde {

namespace {

// What the signal handlers need, kept in plain statics so they can use it safely.
struct termios savedMode;
volatile sig_atomic_t haveSavedMode = 0;
volatile sig_atomic_t colourOutput = 0;
volatile sig_atomic_t inKeyWait = 0;

constexpr char kResetColours[] = "\x1b[0m";

void restoreLineMode()
{
    if (haveSavedMode)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void setKeyMode()
{
    struct termios raw = savedMode;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Gives the terminal back as it was found, then ends the process as the signal says.
// Only write, tcsetattr, signal and raise are called here.
extern "C" void onFatalSignal(int signal)
{
    restoreLineMode();
    if (colourOutput) {
        ssize_t ignored = ::write(STDOUT_FILENO, kResetColours, sizeof kResetColours - 1);
        (void)ignored;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installHandlers();

// Ctrl-Z during a key wait: line mode for the shell, one-key mode again after fg.
extern "C" void onStop(int)
{
    restoreLineMode();
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
}

extern "C" void onContinue(int)
{
    std::signal(SIGTSTP, onStop);
    if (inKeyWait && haveSavedMode)
        setKeyMode();
}

void installHandlers()
{
    std::signal(SIGINT, onFatalSignal);
    std::signal(SIGTERM, onFatalSignal);
    std::signal(SIGHUP, onFatalSignal);
    std::signal(SIGTSTP, onStop);
    std::signal(SIGCONT, onContinue);
}

} // namespace

bool standardInputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}
bool standardOutputIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

void guardTerminal(bool outputIsTerminal, bool inputIsTerminal)
{
    colourOutput = outputIsTerminal ? 1 : 0;
    if (inputIsTerminal && tcgetattr(STDIN_FILENO, &savedMode) == 0)
        haveSavedMode = 1;
    if (outputIsTerminal || inputIsTerminal)
        installHandlers();
}

bool waitForOneKey()
{
    if (!haveSavedMode) {
        char byte;
        return ::read(STDIN_FILENO, &byte, 1) == 1;
    }
    inKeyWait = 1;
    setKeyMode();
    unsigned char key[16];
    ssize_t got = ::read(STDIN_FILENO, key, 1);
    if (got == 1 && (key[0] == 0x1b || key[0] >= 0xC0)) {
        // The rest of an arrow, a function key or an accented letter follows within a moment:
        // swallow it, so it does not become the next answer.
        struct termios drain = savedMode;
        drain.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        drain.c_cc[VMIN] = 0;
        drain.c_cc[VTIME] = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &drain);
        while (::read(STDIN_FILENO, key, sizeof key) > 0) { }
    }
    inKeyWait = 0;
    restoreLineMode();
    return got == 1;
}

} // namespace travolinde
