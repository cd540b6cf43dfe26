#pragma once

#include <string>

namespace travolinde {

struct Console;
struct Match;

// Clears the window and draws the title with the level, the framed board, the turn, both
// totals and both paths. Used letters are turned to lower case on the board here, for good.
void drawGameScreen(Match& match, Console& console);

// Turns the board cell of every used letter to lower case, as every drawing of the screen
// does first; the change stays on the board.
void lowerUsedLetters(Match& match);

// The screen's text after the clear, also lowering the used letters.
std::string renderGameScreen(Match& match);

} // namespace travolinde
