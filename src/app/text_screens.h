#pragma once

#include <string_view>

namespace travolinde {

struct Console;

// Shown on the information screen.
inline constexpr std::string_view kAuthorName = "Travolinde Team";

// At start-up, once; it names how many levels the menu offers, 1 to `top`.
void showIntroduction(Console& console, int top);
void showIntroduction(Console& console); // levels 1 to 7

// Menu answer "b": two pages, each ending with a key wait. With MAESTRO offered (`top` 8) the
// second page describes it too.
void showHelp(Console& console, int top);
void showHelp(Console& console); // levels 1 to 7

// Menu answer "c".
void showInformation(Console& console);

} // namespace travolinde
