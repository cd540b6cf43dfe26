// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include "platform/exit_status.h"
#include "platform/running_clock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include <time.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace travolinde {

namespace {

// What the signal handlers need, kept in plain statics so they can use it safely.
struct termios savedMode;
volatile sig_atomic_t haveSavedMode = 0;
volatile sig_atomic_t colourOutput = 0;
volatile sig_atomic_t inKeyWait = 0;
// The window shows a notice in place of the question: keys are taken without echo and dropped.
volatile sig_atomic_t droppingKeys = 0;
// The game asked for the alternate screen, and the terminal shows it now.
volatile sig_atomic_t alternateWanted = 0;
volatile sig_atomic_t alternateShown = 0;
// Set by a resize or a return from a stop; the main flow draws the window again.
volatile sig_atomic_t redrawWanted = 0;
// A signal wakes a wait through this pipe: the handler writes a byte, poll sees it.
int wakeRead = -1;
int wakeWrite = -1;

// Set by deferFatalSignals: Ctrl-C, SIGTERM and SIGHUP leave the ending to the main flow.
volatile sig_atomic_t deferring = 0;
// The signal the main flow has yet to end on, or 0.
volatile sig_atomic_t pendingSignal = 0;
// Raised with pendingSignal for the searches the main flow waits on; a lock-free atomic, so
// the handler may raise it.
StopRequest signalStop;
static_assert(std::atomic<bool>::is_always_lock_free);
// Put in place of standard input once such a signal came, so that no read waits any more.
int nullInput = -1;
pthread_t mainThread;

// Bytes a key wait read past its key; the next answer begins with them.
std::string keptInput;

constexpr char kResetColours[] = "\x1b[0m";
constexpr char kEnterAlternate[] = "\x1b[?1049h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";
constexpr char kEscape = 0x1b;

// The terminal's mode and colours are only touched while the game's process group owns the
// terminal: from the background, the system would stop the game for it.
// A terminal that is not the controlling one has no owner to ask: it counts as the game's.
bool ownsTerminal(int fd)
{
    const pid_t owner = tcgetpgrp(fd);
    return owner < 0 || owner == getpgrp();
}

void restoreLineMode()
{
    if (haveSavedMode && ownsTerminal(STDIN_FILENO))
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void setKeyMode()
{
    if (!haveSavedMode || pendingSignal != 0 || !ownsTerminal(STDIN_FILENO))
        return;
    struct termios raw = savedMode;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void resetColours()
{
    if (colourOutput && ownsTerminal(STDOUT_FILENO)) {
        ssize_t ignored = ::write(STDOUT_FILENO, kResetColours, sizeof kResetColours - 1);
        (void)ignored;
    }
}

// Back to the shell's own screen, from a handler too.
void showNormalScreen()
{
    if (alternateShown && ownsTerminal(STDOUT_FILENO)) {
        ssize_t ignored = ::write(STDOUT_FILENO, kLeaveAlternate, sizeof kLeaveAlternate - 1);
        (void)ignored;
        alternateShown = 0;
    }
}

// The game's screen again after `fg`; the window is drawn again after it.
void showAlternateScreen()
{
    if (alternateWanted && !alternateShown && ownsTerminal(STDOUT_FILENO)) {
        ssize_t ignored = ::write(STDOUT_FILENO, kEnterAlternate, sizeof kEnterAlternate - 1);
        (void)ignored;
        alternateShown = 1;
    }
}

void wakeMainFlow()
{
    if (wakeWrite >= 0) {
        const char byte = 1;
        ssize_t ignored = ::write(wakeWrite, &byte, 1);
        (void)ignored;
    }
}

void setHandler(int signal, void (*handler)(int), int flags)
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

bool callerIgnores(int signal)
{
    struct sigaction current { };
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

std::int64_t monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t {now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Gives the terminal back as it was found, then ends the process as the signal says; or, while
// the main flow has a match to write down, leaves the ending to it (see deferFatalSignals).
// Only async-signal-safe calls are made here.
extern "C" void onFatalSignal(int signal)
{
    const int savedErrno = errno;
    // Only the main flow's own read is broken off by the signal: one that lands on a thread
    // of the computer's is handed to it.
    if (deferring && !pthread_equal(pthread_self(), mainThread)) {
        pthread_kill(mainThread, signal);
        errno = savedErrno;
        return;
    }
    restoreLineMode();
    alternateWanted = 0;
    showNormalScreen();
    resetColours();
    // Ctrl-\ asks for an end on the spot; a second Ctrl-C for one that does not wait either.
    if (deferring && signal != SIGQUIT && pendingSignal == 0) {
        pendingSignal = signal;
        signalStop.request();
        if (nullInput >= 0)
            dup2(nullInput, STDIN_FILENO);
        wakeMainFlow();
        errno = savedErrno;
        return;
    }
    setHandler(signal, SIG_DFL, 0);
    raise(signal);
}

// A fault no part of the program caught: the terminal as it was found, one line on standard
// error, then the abort the fault calls for.
[[noreturn]] void onTerminate()
{
    restoreLineMode();
    showNormalScreen();
    resetColours();
    const std::string line = faultLine(std::current_exception());
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    std::abort();
}

// Ctrl-Z: the terminal goes back to the shell in line mode and with its own colours, then the
// process stops right here. It comes back on SIGCONT, or at once where the system refuses to
// stop it (an orphaned process group, as after `exec`): either way the key wait gets its mode
// again and the window is drawn again, and the time stopped is left out of RunningClock.
extern "C" void onStop(int)
{
    const int savedErrno = errno;
    restoreLineMode();
    showNormalScreen();
    resetColours();
    setHandler(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &stop, &before);
    const std::int64_t stopped = monotonicNanoseconds();
    raise(SIGTSTP);
    noteStoppedTime(monotonicNanoseconds() - stopped);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    setHandler(SIGTSTP, onStop, SA_RESTART);
    showAlternateScreen();
    if (inKeyWait || droppingKeys)
        setKeyMode();
    redrawWanted = 1;
    wakeMainFlow();
    errno = savedErrno;
}

// After `fg` the key wait's mode is needed again at once; after `bg` the terminal is not ours
// and stays as it is.
extern "C" void onContinue(int)
{
    const int savedErrno = errno;
    showAlternateScreen();
    if (inKeyWait || droppingKeys)
        setKeyMode();
    redrawWanted = 1;
    wakeMainFlow();
    errno = savedErrno;
}

extern "C" void onResize(int)
{
    const int savedErrno = errno;
    redrawWanted = 1;
    wakeMainFlow();
    errno = savedErrno;
}

// A descriptor above the standard three: with standard output closed, a new pipe would
// otherwise take its place and the game's screens would go into it.
int highDescriptor(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

void openWakePipe()
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    wakeRead = highDescriptor(ends[0]);
    wakeWrite = highDescriptor(ends[1]);
    for (int fd : {wakeRead, wakeWrite}) {
        if (fd >= 0) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
}

void drainWakePipe()
{
    char bytes[64];
    while (wakeRead >= 0 && ::read(wakeRead, bytes, sizeof bytes) > 0) { }
}

void installHandlers(bool outputIsTerminal)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (!callerIgnores(signal))
            setHandler(signal, onFatalSignal, 0);
    }
    if (!callerIgnores(SIGTSTP))
        setHandler(SIGTSTP, onStop, SA_RESTART);
    setHandler(SIGCONT, onContinue, SA_RESTART);
    if (outputIsTerminal)
        setHandler(SIGWINCH, onResize, SA_RESTART);
}

// Throws away what was typed and is waiting to be read; false when nothing was (the terminal
// is gone, and the read that follows says so).
bool dropTypedBytes()
{
    char bytes[256];
    int count = 0;
    bool dropped = false;
    while (ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0) {
        if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0)
            break;
        dropped = true;
    }
    return dropped;
}

// Waits until standard input is readable, running the hooks' redraw whenever one is wanted.
// While `hooks.hold` says the window shows a notice in place of the question, what is typed
// is dropped (see dropTypedKeys).
void waitReadable(const WaitHooks& hooks, bool keyMode)
{
    for (;;) {
        // In the background (after `bg`) the window is the shell's: nothing is drawn and
        // nothing is read, which would stop the game, until `fg` continues it once more.
        const bool foreground = ownsTerminal(STDIN_FILENO) && ownsTerminal(STDOUT_FILENO);
        if (redrawWanted) {
            redrawWanted = 0;
            drainWakePipe();
            if (keyMode)
                setKeyMode();
            if (hooks.redraw && foreground)
                hooks.redraw();
        }
        if (pendingSignal != 0)
            return;
        const bool held = foreground && hooks.hold && hooks.hold();
        struct pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        // Input is not read in the background, but a hangup of the terminal still ends the wait.
        if (!foreground)
            waits[0].events = 0;
        const int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return;
        if (waits[1].revents != 0) {
            drainWakePipe();
            continue;
        }
        if (held && (waits[0].revents & POLLIN) != 0 && dropTypedBytes())
            continue;
        if (waits[0].revents != 0)
            return;
    }
}

// The next byte of a key that has begun: it is on its way, so this blocks. -1 at end of input.
int nextKeyByte()
{
    if (pendingSignal != 0)
        return -1;
    if (!keptInput.empty()) {
        const auto byte = static_cast<unsigned char>(keptInput.front());
        keptInput.erase(0, 1);
        return byte;
    }
    unsigned char byte;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

bool bytesWaiting()
{
    int count = 0;
    return !keptInput.empty() || (ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0);
}

// Reads the rest of the key whose first byte is `first`, by its structure: an escape sequence
// up to its final byte, a UTF-8 character up to its length. A byte that belongs to no part of
// it is the next key's and is kept.
void readRestOfKey(unsigned char first)
{
    if (first == kEscape) {
        // A lone Esc sends nothing after it; an arrow or a function key sends its whole
        // sequence at once.
        if (!bytesWaiting())
            return;
        const int introducer = nextKeyByte();
        if (introducer == '[') {
            // Parameters and intermediates run from 0x20 to 0x3F; the final byte ends it.
            for (int byte = nextKeyByte(); byte >= 0x20 && byte < 0x40; byte = nextKeyByte()) { }
        } else if (introducer == 'O') {
            nextKeyByte();
        } else if (introducer >= 0) {
            keptInput.insert(0, 1, static_cast<char>(introducer));
        }
        return;
    }
    const int length = (first >= 0xC2 && first <= 0xDF) ? 2
        : (first >= 0xE0 && first <= 0xEF)              ? 3
        : (first >= 0xF0 && first <= 0xF4)              ? 4
                                                        : 1;
    for (int k = 1; k < length; ++k) {
        const int byte = nextKeyByte();
        if (byte < 0)
            return;
        if ((byte & 0xC0) != 0x80) {
            keptInput.insert(0, 1, static_cast<char>(byte));
            return;
        }
    }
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

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

bool dumbTerminal()
{
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == "dumb";
}

void guardTerminal(bool outputIsTerminal, bool inputIsTerminal)
{
    colourOutput = outputIsTerminal && !noColourWanted() ? 1 : 0;
    if (inputIsTerminal && tcgetattr(STDIN_FILENO, &savedMode) == 0)
        haveSavedMode = 1;
    if (outputIsTerminal || inputIsTerminal)
        std::set_terminate(onTerminate);
    if (outputIsTerminal || inputIsTerminal) {
        openWakePipe();
        installHandlers(outputIsTerminal);
    }
}

void enterAlternateScreen()
{
    alternateWanted = 1;
    showAlternateScreen();
}

void leaveAlternateScreen()
{
    alternateWanted = 0;
    showNormalScreen();
}

WindowSize windowSize()
{
    struct winsize size { };
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return {};
    return {size.ws_col, size.ws_row};
}

bool waitForOneKey(const WaitHooks& hooks)
{
    if (pendingSignal != 0)
        return false;
    if (!haveSavedMode || wakeRead < 0)
        return nextKeyByte() >= 0;
    inKeyWait = 1;
    setKeyMode();
    if (keptInput.empty()) {
        waitReadable(hooks, true);
        // Ctrl-Z between the wake and the read hands the terminal back in line mode; the stop
        // handler sets the key mode again on the way back, before this read can block.
        setKeyMode();
    }
    const int first = nextKeyByte();
    if (first >= 0)
        readRestOfKey(static_cast<unsigned char>(first));
    inKeyWait = 0;
    if (!droppingKeys)
        restoreLineMode();
    return first >= 0;
}

void dropTypedKeys(bool drop)
{
    if (!haveSavedMode)
        return;
    if (drop) {
        droppingKeys = 1;
        setKeyMode();
        return;
    }
    if (!droppingKeys)
        return;
    droppingKeys = 0;
    // What was typed while the notice was up and is still unread goes too.
    if (ownsTerminal(STDIN_FILENO))
        tcflush(STDIN_FILENO, TCIFLUSH);
    if (!inKeyWait)
        restoreLineMode();
}

void deferFatalSignals()
{
    mainThread = pthread_self();
    nullInput = highDescriptor(open("/dev/null", O_RDONLY | O_CLOEXEC));
    deferring = 1;
    // Without a terminal guardTerminal set none of these up; with one they are set again alike.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (!callerIgnores(signal))
            setHandler(signal, onFatalSignal, 0);
    }
}

int pendingFatalSignal()
{
    return pendingSignal;
}

const StopRequest& fatalSignalStop()
{
    return signalStop;
}

void endOnFatalSignal()
{
    const int signal = pendingSignal;
    if (signal == 0)
        return;
    restoreLineMode();
    setHandler(signal, SIG_DFL, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Not reached: the signal's default action ends the process.
    std::_Exit(128 + signal);
}

void waitForLine(const WaitHooks& hooks)
{
    if (keptInput.empty() && wakeRead >= 0)
        waitReadable(hooks, false);
}

std::string takeTypedAhead()
{
    if (!haveSavedMode || pendingSignal != 0 || !ownsTerminal(STDIN_FILENO))
        return {};
    // Without line mode the line still being typed can be read too, and nothing waits.
    struct termios peek = savedMode;
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &peek) != 0)
        return {};
    char bytes[256];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got > 0) {
            keptInput.append(bytes, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    restoreLineMode();
    const std::size_t end = keptInput.find('\n');
    return keptInput.substr(0, end == std::string::npos ? end : end + 1);
}

int readTerminalByte()
{
    return nextKeyByte();
}

void stopOnOutputError()
{
    const std::string line = outputErrorLine(errno);
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    restoreLineMode();
    leaveAlternateScreen();
    std::_Exit(kOutputErrorStatus);
}

} // namespace travolinde
