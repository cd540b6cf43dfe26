// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace travolinde {

struct Console;

// Shown on the information screen.
inline constexpr std::string_view kAuthorName = "Travolinde Team";

// The screens' text after the window is cleared, up to the key wait's prompt, for a window
// `columns` wide and `rows` tall (0 for a pipe: the text as it is written there). Paragraphs
// are re-flowed to a window narrower than their lines.
std::string introductionScreen(int top, int columns);
// Both help pages, each in parts that fit the window's height (one part each on a pipe).
std::vector<std::string> helpScreens(int top, int columns, int rows);
std::string informationScreen();

// At start-up, once; it names how many levels the menu offers, 1 to `top`.
void showIntroduction(Console& console, int top);
void showIntroduction(Console& console); // levels 1 to 7

// Menu answer "b": two pages, each ending with a key wait. With MAESTRO offered (`top` 8) the
// second page describes it too.
void showHelp(Console& console, int top);
void showHelp(Console& console); // levels 1 to 7

// Menu answer "c".
void showInformation(Console& console);

// The lines of a justified paragraph broken again at word boundaries into lines of at most
// `width` characters (a longer word stands alone). A line that ends well before the
// paragraph's right edge keeps its break after it.
std::vector<std::string> reflowParagraph(std::span<const std::string_view> lines, int width);

// Running text broken at word boundaries into lines of at most `width` characters and
// justified to it by widening the gaps, the rightmost ones first; the last line keeps single
// spaces. How a translated paragraph is laid out.
std::vector<std::string> justifyText(std::string_view text, std::size_t width);

} // namespace travolinde
