// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace travolinde {

struct Console;
struct Match;

// Clears the window and draws the title with the level, the framed board, the turn, both
// totals and both paths. A used letter is drawn in lower case. The turn shown is `turn`: the
// game shows the turn as it stood at the question before, so the first question of a turn
// still shows the last one, and the same question asked again shows the new one.
void drawGameScreen(const Match& match, int turn, Console& console);

// The screen's text after the clear.
std::string renderGameScreen(const Match& match, int turn);

// Both totals on one line, then each side's path on a line of its own (lower case, a space
// after each letter), indented by one space and with no line end after the last: the game's
// screen and the puzzle's draw them alike.
void appendTotalsAndPaths(std::string& text, const Match& match);

// The end of a finished match, under its last screen: the end message and who won.
std::string resultText(const Match& match);

} // namespace travolinde
