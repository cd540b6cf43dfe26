#pragma once

#include <string>

namespace travolinde {

struct Console;
struct Match;

// Clears the window and draws the title with the level, the framed board, the turn, both
// totals and both paths. A used letter is drawn in lower case.
void drawGameScreen(const Match& match, Console& console);

// The screen's text after the clear.
std::string renderGameScreen(const Match& match);

} // namespace travolinde
