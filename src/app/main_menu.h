// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace travolinde {

struct Console;

// The colour command of the menu and text screens.
inline constexpr std::string_view kMenuColours = "3E";

// The menu's text after the clear, ending with its prompt: the banner, the options and levels
// 1 to `top`.
std::string mainMenuScreen(int top);

// Clears the window, sets the menu colours and writes the banner, options, levels 1 to `top`
// and prompt.
void drawMainMenu(Console& console, int top);

// The menu answer's level number, or 0 when the answer is not exactly a level from 1 to `top`.
int menuLevel(std::string_view answer, int top);

} // namespace travolinde
