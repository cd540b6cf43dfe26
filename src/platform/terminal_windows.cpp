// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/legacy_console.h"
#include "platform/terminal.h"

#include "platform/exit_status.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <string>
#include <windows.h>

namespace travolinde {

namespace {

// What the control handler needs. It runs on a thread of its own, started by the system; all
// of this is set before the handler is installed.
HANDLE inputHandle = INVALID_HANDLE_VALUE;
HANDLE outputHandle = INVALID_HANDLE_VALUE;
DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
WORD savedAttributes = 0;
bool haveInputMode = false;
bool haveOutputMode = false;
bool escapeOutput = false; // the console takes escape sequences, and colours are wanted
bool legacyOutput = false; // it does not: clearing and colours go through the console's calls
HANDLE interruption = nullptr;

constexpr char kResetColours[] = "\x1b[0m";

void restoreModes()
{
    if (haveInputMode)
        SetConsoleMode(inputHandle, savedInputMode);
    if (haveOutputMode)
        SetConsoleMode(outputHandle, savedOutputMode);
}

// The console's colours and modes as they were found.
void restoreConsole()
{
    if (escapeOutput) {
        DWORD written = 0;
        WriteFile(outputHandle, kResetColours, sizeof kResetColours - 1, &written, nullptr);
    }
    if (legacyOutput)
        SetConsoleTextAttribute(outputHandle, savedAttributes);
    restoreModes();
}

// Ctrl-C, Ctrl-Break, the window being closed, logoff or shutdown: the console gets its
// colours and modes back, then the process ends at once with the status of an interrupted
// console program, whatever the main thread is doing. Nothing else of the program runs.
BOOL WINAPI onControl(DWORD)
{
    restoreConsole();
    SetEvent(interruption);
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// A fault no part of the program caught: the console as it was found, one line on standard
// error, then the abort the fault calls for.
[[noreturn]] void onTerminate()
{
    restoreConsole();
    const std::string line = faultLine(std::current_exception());
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
        &written, nullptr);
    std::abort();
}

void onExit()
{
    // Ctrl-C during a line read ends the read at once, and the program takes that for the end
    // of input while the control handler is still on its way: give the handler the moment it
    // needs to end the process as Ctrl-C says, rather than leave with status 0.
    if (haveInputMode && (std::ferror(stdin) || std::feof(stdin))
        && WaitForSingleObject(interruption, 200) == WAIT_OBJECT_0)
        Sleep(INFINITE);
    restoreModes();
}

// Some consoles take the escape sequence flag and still print the sequences as text (wine's,
// for one). A colour reset that moves the cursor was printed: it is wiped again, and such a
// console is driven through its own calls.
bool escapesTakeEffect()
{
    CONSOLE_SCREEN_BUFFER_INFO before;
    CONSOLE_SCREEN_BUFFER_INFO after;
    DWORD written = 0;
    if (!GetConsoleScreenBufferInfo(outputHandle, &before)
        || !WriteFile(outputHandle, kResetColours, sizeof kResetColours - 1, &written, nullptr)
        || !GetConsoleScreenBufferInfo(outputHandle, &after))
        return false;
    if (after.dwCursorPosition.X == before.dwCursorPosition.X
        && after.dwCursorPosition.Y == before.dwCursorPosition.Y)
        return true;
    DWORD done = 0;
    FillConsoleOutputCharacterA(outputHandle, ' ', written, before.dwCursorPosition, &done);
    SetConsoleCursorPosition(outputHandle, before.dwCursorPosition);
    return false;
}

bool isConsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Keys that alone do not count as a key press, as for the console's own pause.
bool isModifier(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

} // namespace

bool standardInputIsTerminal()
{
    return isConsole(STD_INPUT_HANDLE);
}

bool standardOutputIsTerminal()
{
    return isConsole(STD_OUTPUT_HANDLE);
}

bool standardErrorIsTerminal()
{
    return isConsole(STD_ERROR_HANDLE);
}

// A console's Ctrl-C still ends the program at once: the console's own handler gives it back.
void deferFatalSignals() { }

int pendingFatalSignal()
{
    return 0;
}

void endOnFatalSignal() { }

// A console window has no alternate screen of its own here: the game draws on the window.
void enterAlternateScreen() { }
void leaveAlternateScreen() { }

// Never raised: Ctrl-C ends the program at once, the search with it.
const StopRequest& fatalSignalStop()
{
    static const StopRequest never;
    return never;
}

// A console keeps what was typed ahead in its own line editor, and shows it.
std::string takeTypedAhead()
{
    return {};
}

void guardTerminal(bool outputIsTerminal, bool inputIsTerminal)
{
    // Bytes pass unchanged, as on POSIX: "\n" is not widened to "\r\n" on the way out, and on a
    // pipe a "\r" before "\n" is dropped by the line reader itself. A console keeps its text
    // mode for reading, where Ctrl-Z at the start of a line ends the input.
    _setmode(_fileno(stdout), _O_BINARY);
    if (!inputIsTerminal)
        _setmode(_fileno(stdin), _O_BINARY);

    inputHandle = GetStdHandle(STD_INPUT_HANDLE);
    outputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (inputIsTerminal && GetConsoleMode(inputHandle, &savedInputMode))
        haveInputMode = true;
    if (outputIsTerminal && GetConsoleMode(outputHandle, &savedOutputMode)) {
        haveOutputMode = true;
        const DWORD escapes
            = savedOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (SetConsoleMode(outputHandle, escapes) && escapesTakeEffect()) {
            escapeOutput = !noColourWanted();
        } else if (GetConsoleScreenBufferInfo(outputHandle, &info)) {
            SetConsoleMode(outputHandle, savedOutputMode);
            legacyOutput = true;
            savedAttributes = info.wAttributes;
        }
    }
    if (haveInputMode || haveOutputMode) {
        interruption = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        SetConsoleCtrlHandler(onControl, TRUE);
        std::atexit(onExit);
        std::set_terminate(onTerminate);
    }
}

bool dumbTerminal()
{
    return false;
}

// A console window keeps its own scrollback and redraws itself: the game measures nothing.
WindowSize windowSize()
{
    return {};
}

void waitForLine(const WaitHooks&) { }

// The window's size is not measured, so no notice ever holds a question back.
void dropTypedKeys(bool) { }

int readTerminalByte()
{
    return std::cin.rdbuf()->sbumpc();
}

void stopOnOutputError()
{
    const std::string line = outputErrorLine(errno);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
        &written, nullptr);
    restoreModes();
    std::_Exit(kOutputErrorStatus);
}

bool waitForOneKey(const WaitHooks&)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) {
        char byte;
        return _read(_fileno(stdin), &byte, 1) == 1;
    }
    // No line editing, no echo, and keys as key events rather than escape sequences, so an
    // arrow is one event and leaves nothing behind. Ctrl-C still goes to the control handler.
    SetConsoleMode(input,
        (mode | ENABLE_PROCESSED_INPUT)
            & ~static_cast<DWORD>(
                ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT));
    bool pressed = false;
    INPUT_RECORD record;
    DWORD got = 0;
    while (!pressed && ReadConsoleInputW(input, &record, 1, &got) && got == 1) {
        pressed = record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown
            && !isModifier(record.Event.KeyEvent.wVirtualKeyCode);
    }
    SetConsoleMode(input, mode);
    return pressed;
}

// The console without escape sequences.

bool legacyConsole()
{
    return legacyOutput;
}

void clearLegacyConsole()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(outputHandle, &info))
        return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(outputHandle, ' ', cells, home, &done);
    FillConsoleOutputAttribute(outputHandle, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(outputHandle, home);
}

void setLegacyColours(int background, int text)
{
    // The digits of a colour command are the console's own attribute nibbles.
    SetConsoleTextAttribute(outputHandle, static_cast<WORD>((background << 4) | text));
    clearLegacyConsole();
}

void resetLegacyColours()
{
    SetConsoleTextAttribute(outputHandle, savedAttributes);
}

} // namespace travolinde
