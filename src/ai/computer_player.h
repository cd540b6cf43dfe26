#pragma once

#include "engine/run_match.h"

namespace travolinde {

struct Console;
struct Match;
struct Random;

// The computer's start letter in turn 0, by the opening rule of `level`, in `computerLetter`.
void chooseOpening(Match& match, Console& console, Random& random);

// The computer's letter of turns 1 to 12, by the move rule of `level` and `turn`, in
// `computerLetter`. Only the level's own scratch tables change besides.
void chooseMove(Match& match, Console& console, Random& random);

// Both entry points, for the turn loop.
inline ComputerPlayer computerPlayer()
{
    return {chooseOpening, chooseMove};
}

} // namespace travolinde
