#pragma once

namespace travolinde {

struct Console;
struct Random;

// The whole program: introduction, main menu, matches, until the player leaves. Always 0.
int runProgram(Console& console, Random& random);

} // namespace travolinde
