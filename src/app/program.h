#pragma once

#include "engine/run_match.h"

namespace travolinde {

struct Console;
struct Random;

// The whole program: introduction, main menu, matches, until the player leaves. Always 0.
// `observe`, when given, sees every match after each taken letter.
int runProgram(Console& console, Random& random, TakeObserver observe = nullptr);

} // namespace travolinde
