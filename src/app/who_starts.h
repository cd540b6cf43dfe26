#pragma once

namespace travolinde {

struct Console;
struct Match;
struct Random;

// Asks who opens the match and sets `starter` (1 the player, 0 the computer), asking again
// after a wrong answer. False at end of input.
bool chooseStarter(Match& match, Console& console, Random& random);

} // namespace travolinde
