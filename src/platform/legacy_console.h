// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace travolinde {

// Old Windows consoles show escape sequences as text. On such a console the window is
// cleared and coloured through the console's own calls instead; guardTerminal finds out
// which kind of console standard output is. Every other terminal takes escape sequences.

#ifdef _WIN32
bool legacyConsole();
// "CLS": blanks in the current colours everywhere, the cursor at the top left.
void clearLegacyConsole();
// Background and text, each a digit 0 to 15 of a colour command; the window is cleared in the
// new colours, as the escape sequences do.
void setLegacyColours(int background, int text);
// The console's colours as they were found.
void resetLegacyColours();
#else
constexpr bool legacyConsole()
{
    return false;
}
inline void clearLegacyConsole() { }
inline void setLegacyColours(int, int) { }
inline void resetLegacyColours() { }
#endif

} // namespace travolinde
