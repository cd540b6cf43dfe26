// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace travolinde {

// The system half of the console: what needs the terminal itself rather than a stream.

bool standardInputIsTerminal();
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// TERM=dumb: a terminal that shows escape sequences as text, so it is written to as a pipe.
bool dumbTerminal();

// NO_COLOR set to a non-empty value: the person wants no colour sequences on the terminal.
bool noColourWanted();

// Remembers the terminal's mode and installs the handlers that give it back on Ctrl-C, Ctrl-\,
// SIGTERM and SIGHUP, hand it over in line mode on Ctrl-Z and take it again on SIGCONT. A signal
// the caller set to be ignored stays ignored. A fault that ends the program through
// std::terminate (an exception nothing caught) gives the terminal back too.
void guardTerminal(bool outputIsTerminal, bool inputIsTerminal);

// For a program with something to finish before it goes (a match's record): from here on
// Ctrl-C, SIGTERM and SIGHUP give the terminal back at once as above, but leave the ending to
// the main flow. Standard input then reads as ended, key waits return, pendingFatalSignal()
// names the signal, and the main flow, its work done, calls endOnFatalSignal(). A second such
// signal, or Ctrl-\, ends the program at once as before. Also without a terminal.
void deferFatalSignals();
int pendingFatalSignal();
// Ends the process as the signal pendingFatalSignal() names says; returns when there is none.
void endOnFatalSignal();
// Raised together with pendingFatalSignal(): long work on the main flow (MAESTRO's search,
// the analysis of a match) is handed it, so that the signal ends it within milliseconds and
// the main flow can go on to write the record and end.
const StopRequest& fatalSignalStop();

// The terminal's alternate screen, where full-screen programs draw so that the shell's lines
// come back as they were: entered once the game has started at a terminal, left on every way
// out (its end, a signal, a fault, output that cannot be written) and while Ctrl-Z hands the
// terminal back, entered again on `fg`. What is buffered for standard output must be flushed
// first. Never on a pipe: only the caller's choice enters it.
void enterAlternateScreen();
void leaveAlternateScreen();

// Size of the window in characters; zero when it cannot be known.
struct WindowSize {
    int columns = 0;
    int rows = 0;
};
WindowSize windowSize();

// What a wait does besides waiting. `redraw` draws the window again after a resize or after
// the game was stopped and continued; while `hold` says so (the window is too small to show
// the question), typed input is left waiting.
struct WaitHooks {
    std::function<void()> redraw;
    std::function<bool()> hold;
};

// Waits for one key press without echo and reads exactly that key: one byte, one UTF-8
// character or one escape sequence. What was typed after it stays for the next answer.
// Returns false at end of input.
bool waitForOneKey(const WaitHooks& hooks = {});

// While a notice stands in place of the question (the window is too small for it), keys typed
// are not echoed and answer nothing, then or later: `true` when the notice goes up, `false`
// when the question is shown again, which also drops what was typed meanwhile.
void dropTypedKeys(bool drop);

// Blocks until standard input has a whole line ready, or end of input; at once when bytes of
// it are already kept.
void waitForLine(const WaitHooks& hooks);

// What was typed while no question was asked (the computer thinking): read from the terminal
// now, finished lines and the one still being typed, and kept for the next answers. Returns
// the part the next line read takes, up to its line end, as the terminal echoed it when it
// was typed: the window has been drawn again since. Empty without a terminal.
std::string takeTypedAhead();

// The next byte typed at the terminal: first those a key wait read past its key, then straight
// from the terminal, so no byte sits in a buffer that the next key wait would not see. -1 at
// end of input.
int readTerminalByte();

// Standard output cannot be written: one line on standard error, the terminal as it was
// found, and exit status kOutputErrorStatus (exit_status.h).
[[noreturn]] void stopOnOutputError();

// The line written on standard error when the program ends on `fault` (an exception nothing
// caught, or none).
std::string faultLine(std::exception_ptr fault);

// The line stopOnOutputError writes, naming the system's error `error` (0 for none), as
// `program` says it.
std::string outputErrorLine(int error, std::string_view program = "travolinde");

} // namespace travolinde
