// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console.h"

#include "platform/format.h"
#include "platform/legacy_console.h"
#include "platform/messages.h"
#include "platform/terminal.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>
#include <streambuf>

namespace travolinde {

namespace {

constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J\x1b[3J";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr const char* kPausePrompt = N_("Premere un tasto per continuare . . . ");

// Text and background SGR codes of the sixteen console colours, by hexadecimal digit.
constexpr std::array<int, 16> kTextCodes
    = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// True where the window is cleared and coloured through the system rather than by escape
// sequences; what was written so far must reach the window first.
bool throughLegacyConsole(Console& console)
{
    if (!console.outputIsTerminal || !legacyConsole())
        return false;
    console.out->flush();
    return true;
}

// Length of the valid UTF-8 sequence that `text` starts with, or 1 where it starts with a
// byte that begins none: a stray byte, an overlong form, a surrogate, or a code point above
// U+10FFFF. Each such byte stands for one character.
std::size_t validSequenceLength(std::string_view text)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range the second byte must fall in: narrower than 80..BF after the leads whose
    // plain range would hold overlong forms, surrogates or values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 1;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

void put(Console& console, std::string_view text)
{
    // After Ctrl-C the window is the shell's again: the program only finishes its work.
    if (pendingFatalSignal() != 0)
        return;
    console.out->write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Everything written so far must reach the reader; a stream that cannot take it ends the game.
void flushOutput(Console& console)
{
    if (pendingFatalSignal() != 0)
        return;
    console.out->flush();
    if (!console.out->good())
        stopOnOutputError();
}

bool fitsWindow(ScreenSize needed)
{
    const WindowSize window = windowSize();
    if (window.columns <= 0 || window.rows <= 0)
        return true;
    return needed.columns <= window.columns && needed.rows <= window.rows;
}

// In place of a screen the window cannot show whole: the room it needs and the room there is.
void showWindowNotice(Console& console)
{
    const ScreenSize needed = console.screen->room.needed();
    const WindowSize window = windowSize();
    put(console, kClearTerminal);
    put(console, "\n ");
    // TRANSLATORS: the room the screen needs, then the window's: columns and rows each.
    const char* notice = tr("FINESTRA TROPPO PICCOLA\n\n SERVONO %d COLONNE E %d RIGHE,\n ORA SONO "
                            "%d COLONNE E %d RIGHE.\n\n INGRANDIRE LA FINESTRA\n PER CONTINUARE.");
    put(console, format(notice, needed.columns, needed.rows, window.columns, window.rows));
    console.screen->noticeShown = true;
    dropTypedKeys(true);
}

// A fresh window: the record starts again.
void forgetScreen(Console& console)
{
    if (console.screen) {
        if (console.screen->noticeShown)
            dropTypedKeys(false);
        ShownScreen fresh;
        fresh.colours = std::move(console.screen->colours);
        *console.screen = std::move(fresh);
    }
}

// Makes the recorded screen for the window as it is now and draws it on the cleared window,
// with what was added under it, or the notice where it does not fit.
void drawMadeScreen(Console& console)
{
    ShownScreen& screen = *console.screen;
    const WindowSize window = windowSize();
    const std::string made
        = screen.maker ? screen.maker(window.columns, window.rows) : std::string();
    screen.room = {};
    screen.room.add(made);
    screen.room.add(screen.added);
    if (!fitsWindow(screen.room.needed())) {
        showWindowNotice(console);
        return;
    }
    if (screen.noticeShown)
        dropTypedKeys(false);
    screen.noticeShown = false;
    put(console, made);
    put(console, screen.addedAsShown);
}

WaitHooks waitHooks(Console& console)
{
    return {[&console] { redrawScreen(console); },
        [&console] { return console.screen && console.screen->noticeShown; }};
}

// The rest of a line from the stream, keeping at most what fits in `line`. False when the
// stream had nothing left at all.
bool readRestOfLine(std::streambuf& in, std::string& line)
{
    using Traits = std::streambuf::traits_type;
    bool gotAny = false;
    for (Traits::int_type c = in.sbumpc(); !Traits::eq_int_type(c, Traits::eof());
         c = in.sbumpc()) {
        gotAny = true;
        if (c == '\n')
            return true;
        if (line.size() < kLongestKeptLine)
            line.push_back(Traits::to_char_type(c));
    }
    return gotAny;
}

} // namespace

void write(Console& console, std::string_view text)
{
    ShownScreen* screen = console.screen;
    if (!screen) {
        put(console, text);
        return;
    }
    screen->added.append(text);
    screen->addedAsShown.append(text);
    screen->room.add(text);
    if (screen->noticeShown)
        return;
    if (fitsWindow(screen->room.needed()))
        put(console, text);
    else
        showWindowNotice(console);
}

void showScreen(Console& console, ScreenMaker make)
{
    ShownScreen* screen = console.screen;
    if (!screen) {
        put(console, make(0, 0));
        return;
    }
    // Anything written since the clear stays above the screen.
    if (!screen->added.empty()) {
        make = [above = std::move(screen->added), make = std::move(make)](
                   int columns, int rows) { return above + make(columns, rows); };
        screen->added.clear();
        screen->addedAsShown.clear();
    }
    screen->maker = std::move(make);
    drawMadeScreen(console);
}

void clearScreen(Console& console)
{
    forgetScreen(console);
    if (throughLegacyConsole(console)) {
        clearLegacyConsole();
        return;
    }
    put(console, console.outputIsTerminal ? kClearTerminal : "\f");
}

std::string colourSequence(std::string_view code, bool outputIsTerminal)
{
    if (!outputIsTerminal || code.size() != 2)
        return {};
    int background = hexDigit(code[0]);
    int text = hexDigit(code[1]);
    if (background < 0 || text < 0)
        return {};
    // Background codes are the text codes plus ten, in both the dark and the bright half.
    return "\x1b[" + std::to_string(kTextCodes[background] + 10) + ";"
        + std::to_string(kTextCodes[text]) + "m\x1b[2J\x1b[H";
}

void setColours(Console& console, std::string_view code)
{
    if (!console.colours)
        return;
    if (console.screen && !colourSequence(code, console.outputIsTerminal).empty()) {
        console.screen->colours = code;
        forgetScreen(console);
    }
    if (throughLegacyConsole(console)) {
        if (code.size() == 2 && hexDigit(code[0]) >= 0 && hexDigit(code[1]) >= 0)
            setLegacyColours(hexDigit(code[0]), hexDigit(code[1]));
        return;
    }
    put(console, colourSequence(code, console.outputIsTerminal));
}

void pauseForKey(Console& console)
{
    write(console, tr(kPausePrompt));
    flushOutput(console);
    if (console.inputIsTerminal)
        waitForOneKey(waitHooks(console));
    else
        readLine(console);
    write(console, "\n");
}

std::optional<std::string> readLine(Console& console)
{
    // Input read ahead of a Ctrl-C is not played: it reads as ended.
    if (pendingFatalSignal() != 0)
        return std::nullopt;
    flushOutput(console);
    std::string line;
    if (console.inputIsTerminal) {
        // Byte by byte from the terminal itself: a line typed ahead must still be there for
        // the next key wait.
        const WaitHooks hooks = waitHooks(console);
        bool gotAny = false;
        for (;;) {
            waitForLine(hooks);
            const int byte = readTerminalByte();
            if (byte < 0 && !gotAny)
                return std::nullopt;
            if (byte < 0 || byte == '\n')
                break;
            gotAny = true;
            if (line.size() < kLongestKeptLine)
                line.push_back(static_cast<char>(byte));
        }
    } else if (!readRestOfLine(*console.in->rdbuf(), line)) {
        return std::nullopt;
    }
    // A line cut off by the signal is not an answer.
    if (pendingFatalSignal() != 0)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The terminal echoed the line and its Enter under the screen.
    if (console.inputIsTerminal && console.screen)
        console.screen->addedAsShown += line + "\n";
    return line;
}

void keepMatchScreen(Console& console)
{
    const ShownScreen* screen = console.screen;
    if (!screen)
        return;
    const WindowSize window = windowSize();
    console.lastMatchScreen
        = (screen->maker ? screen->maker(window.columns, window.rows) : std::string())
        + screen->addedAsShown;
}

void restoreColours(Console& console)
{
    if (!console.colours) {
        flushOutput(console);
        return;
    }
    if (throughLegacyConsole(console))
        resetLegacyColours();
    else if (console.outputIsTerminal)
        put(console, kResetColours);
    flushOutput(console);
}

void redrawScreen(Console& console)
{
    if (!console.screen)
        return;
    put(console, colourSequence(console.screen->colours, console.outputIsTerminal));
    put(console, kClearTerminal);
    drawMadeScreen(console);
    flushOutput(console);
}

int windowColumns(const Console& console)
{
    return console.screen ? windowSize().columns : 0;
}

int windowRows(const Console& console)
{
    return console.screen ? windowSize().rows : 0;
}

void ScreenRoom::add(std::string_view text)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty()) {
            lastLineColumns += measureScreen(line).columns;
            columns = std::max(columns, lastLineColumns);
            trailingBreaks = 0;
        }
        if (end == std::string_view::npos)
            return;
        ++lineBreaks;
        ++trailingBreaks;
        lastLineColumns = 0;
        start = end + 1;
    }
}

ScreenSize ScreenRoom::needed() const
{
    // The line break after a key wait's key or at the very end leaves the cursor on an empty
    // line below the screen: the window scrolls its blank top line away for it, which hides
    // nothing, and the next thing written is a clear anyway.
    return {columns, lineBreaks - trailingBreaks + 1};
}

ScreenSize measureScreen(std::string_view text)
{
    ScreenSize size {0, 1};
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end - start);
        // Control characters such as the bell take no room.
        int width = characterCount(line);
        for (char c : line)
            width -= (static_cast<unsigned char>(c) < 0x20) ? 1 : 0;
        size.columns = std::max(size.columns, width);
        if (end == std::string_view::npos)
            return size;
        ++size.rows;
        start = end + 1;
    }
}

int characterCount(std::string_view line)
{
    int count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        i += validSequenceLength(line.substr(i));
        ++count;
    }
    return count;
}

} // namespace travolinde
