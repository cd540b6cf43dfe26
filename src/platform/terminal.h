#pragma once

namespace travolinde {

// The system half of the console: what needs the terminal itself rather than a stream.

bool standardInputIsTerminal();
bool standardOutputIsTerminal();

// Remembers the terminal's mode and installs the handlers that give it back on Ctrl-C,
// SIGTERM and SIGHUP (and hand it over in line mode on Ctrl-Z).
void guardTerminal(bool outputIsTerminal, bool inputIsTerminal);

// Waits for one key press without echo; the bytes of a multi-byte key are swallowed with it.
// Returns false at end of input.
bool waitForOneKey();

} // namespace travolinde
