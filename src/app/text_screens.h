#pragma once

#include <string_view>

namespace travolinde {

struct Console;

// Shown on the information screen.
inline constexpr std::string_view kAuthorName = "Travolinde Team";

// At start-up, once.
void showIntroduction(Console& console);

// Menu answer "b": two pages, each ending with a key wait.
void showHelp(Console& console);

// Menu answer "c".
void showInformation(Console& console);

} // namespace travolinde
