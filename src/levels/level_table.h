#pragma once

// The computer's levels, one row each, read by the menu, the game screen and the arena. A new
// level is one more row.

#include "ai/computer_player.h"

#include <memory>
#include <span>
#include <string_view>

namespace travolinde {

// How a player is made, past its level.
struct PlayerOptions {
    // Threads of a level that searches (MAESTRO); 0 takes as many as help on this machine.
    // One thread plays the same letters every run; more may pick another of two equally good.
    int searchThreads = 0;
};

struct Level {
    int number = 0;
    std::string_view name; // as the menu and the game screen's title show it
    std::string_view colours; // the colour command of its game screen
    OpeningRule opening = nullptr;
    MoveRuleMaker moves = nullptr;
    // A level that is a player of its own instead of an opening and a move rule.
    std::unique_ptr<Player> (*player)(const PlayerOptions&) = nullptr;
};

// The levels every game offers; MAESTRO, the eighth, is offered only when asked for.
constexpr int kUsualTopLevel = 7;
constexpr int kMaestroLevel = 8;

// Every level, by number from 1.
std::span<const Level> levels();

// The levels from 1 to `top`.
std::span<const Level> levelsUpTo(int top);

// The level numbered `number`, or nothing.
const Level* findLevel(int number);

// A fresh player of `level`, drawing from `random`, with empty working memory.
std::unique_ptr<Player> makePlayer(
    const Level& level, Random& random, const PlayerOptions& options = {});

} // namespace travolinde
