#pragma once

#include <string>
#include <vector>

namespace travolinde {

// What the command line asks of the game.
struct GameOptions {
    std::string recordFile; // --record FILE: every match appended there, one line each
    bool analysis = false; // --analysis: every move weighed after the result
    std::string error; // the complaint about a wrong argument; empty when all is well
};

// Reads the arguments after the program's name; "--record=FILE" works too.
GameOptions parseGameOptions(const std::vector<std::string>& arguments);

} // namespace travolinde
