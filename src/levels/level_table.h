// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The computer's levels, one row each, read by the menu, the game screen and the arena. A new
// level is one more row.

#include "ai/computer_player.h"
#include "platform/threads.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace travolinde {

// How a player is made, past its level.
struct PlayerOptions {
    // Threads of a level that searches (MAESTRO); 0 takes as many as help on this machine.
    // One thread plays the same letters every run; more may pick another of two equally good.
    int searchThreads = 0;
    // When not zero, every search of a level that searches stops after this many nodes and
    // takes the best letter found, in place of its time budgets: the same letters on every
    // machine, with one thread.
    std::uint64_t searchNodes = 0;
    // When not zero, the most a level that searches may take for its table (a page's, a
    // test's); zero leaves it the solver's own size.
    std::size_t tableBytes = 0;
    // A level that searches thinks on the other side's time too: for a person at a terminal.
    bool ponder = false;
    // When raised, a level's search for its letter ends within milliseconds with the best
    // letter found so far: the program is ending (a signal). Null: none.
    const StopRequest* stop = nullptr;
};

// Makes a fresh player of a level, drawing from `random`, with empty working memory.
using PlayerMaker = std::unique_ptr<Player> (*)(Random& random, const PlayerOptions& options);

struct Level {
    int number = 0;
    std::string_view name; // as the menu and the game screen's title show it
    std::string_view colours; // the colour command of its game screen
    PlayerMaker makePlayer = nullptr;
};

// The maker of a level that plays an opening rule, then a move rule.
template <OpeningRule Opening, MoveRuleMaker Moves>
std::unique_ptr<Player> ruleLevel(Random& random, const PlayerOptions&)
{
    return std::make_unique<ComputerPlayer>(Opening, Moves(), random);
}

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
