// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde {

// The room a screen's text needs: its widest line in characters and its number of lines,
// counting the one the cursor is left on.
struct ScreenSize {
    int columns = 0;
    int rows = 0;
};

// Makes a screen's text for a window of `columns` by `rows` characters; 0 by 0 stands for a
// pipe or a window of unknown size, where the text stays as the game wrote it.
using ScreenMaker = std::function<std::string(int columns, int rows)>;

// The room taken so far by text written piece by piece: each piece is measured once, as it
// is added.
struct ScreenRoom {
    int columns = 0;
    int lineBreaks = 0;
    int trailingBreaks = 0; // line breaks at the very end, which take no room of their own
    int lastLineColumns = 0;

    void add(std::string_view text);
    ScreenSize needed() const;
};

// What the window shows, kept on an interactive terminal so the console can make it again
// after a resize or a return from Ctrl-Z, and hold it back while the window is too small.
struct ShownScreen {
    std::string colours; // the last colour command
    ScreenMaker maker; // the screen drawn since the window was last cleared, if any
    std::string added; // written under that screen since: prompts and messages
    // The same with the lines a person typed at the prompts, as the terminal echoed them: what
    // a redraw writes, so that it takes the same lines, and scrolls the window the same way,
    // as the first drawing. Only `added` counts for the room the screen needs.
    std::string addedAsShown;
    ScreenRoom room; // the screen as last made, with what was added
    bool noticeShown = false; // the window shows the too-small notice instead of the text
};

// The window and keyboard the game talks to. Output effects (clearing, colours) depend on
// whether standard output is a terminal; key waits on whether standard input is one. Tests
// hand in string streams with both flags off and read the transcript.
struct Console {
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    bool outputIsTerminal = false;
    bool inputIsTerminal = false;
    ShownScreen* screen = nullptr; // set only on an interactive terminal
    bool colours = true; // false when the person asked for none (NO_COLOR)
    // On an interactive terminal, the last screen of a match as the window showed it (see
    // keepMatchScreen): written again on the shell's own screen when the game ends there.
    std::string lastMatchScreen = {};
};

// Text added under the current screen: a prompt, a message.
void write(Console& console, std::string_view text);

// Draws a whole screen on the window just cleared (or recoloured), made for the window's size
// now. On an interactive terminal the console keeps `make` and makes the screen again for the
// window's new size after a resize or Ctrl-Z and `fg`.
void showScreen(Console& console, ScreenMaker make);

// "CLS": an empty window with the cursor at the top left; a form feed on a pipe, so a
// transcript keeps one page per screen.
void clearScreen(Console& console);

// A colour command such as "3E": background 3, text E, for the whole window. Nothing on a pipe
// or when the person asked for no colours.
void setColours(Console& console, std::string_view code);

// "PAUSE": the prompt, one key (or one line on a pipe), then a line break.
void pauseForKey(Console& console);

// One line without its line end ("\n" or "\r\n"); nothing at end of input.
std::optional<std::string> readLine(Console& console);

// Keeps the screen the window shows now, with what was written and typed under it, as the
// last screen of a match (Console::lastMatchScreen). Nothing without a shown screen.
void keepMatchScreen(Console& console);

// Hands the terminal its own colours back; called on every way out of the program.
void restoreColours(Console& console);

// The text of the colour command, or empty when the colours stay as they are.
std::string colourSequence(std::string_view code, bool outputIsTerminal);

// Number of characters in a line as the player typed it: a UTF-8 sequence counts as one,
// a byte that is not part of valid UTF-8 counts as one too.
int characterCount(std::string_view line);

// The room a screen's text needs, as ScreenSize says.
ScreenSize measureScreen(std::string_view text);

// Width in characters that text written now may take, so paragraphs can be re-flowed to it;
// 0 where the text is to stay as it is (a pipe, a window of unknown size).
int windowColumns(const Console& console);

// Height of the window in lines, so long text can be shown in parts; 0 as for windowColumns.
int windowRows(const Console& console);

// Makes the current screen again for the window as it is now and draws it in its colours, with
// what was added under it: after a resize, or after Ctrl-Z and `fg`.
void redrawScreen(Console& console);

// The longest line an answer keeps; the rest of a longer line is read and dropped.
inline constexpr std::size_t kLongestKeptLine = 4096;

} // namespace travolinde
