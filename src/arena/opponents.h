// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who holds the player's side in the arena, and the names the arena prints for levels and
// opponents.

#include "engine/player.h"
#include "levels/level_table.h"
#include "platform/random.h"

#include <memory>
#include <string>

namespace travolinde::arena {

struct Opponent {
    enum class Kind { Random, Nearest, Level };
    Kind kind = Kind::Random;
    int level = 0; // 1 to 8 when kind is Level
    friend bool operator==(const Opponent&, const Opponent&) = default;
};

// "random", "nearest" or "level:N".
std::string opponentName(const Opponent& opponent);

// A level's number and name, as the tables show it: "7 PROVETTO".
std::string levelName(int level);

// The player who plays `opponent` on the player's side, drawing from `random`.
std::unique_ptr<Player> makeOpponent(
    const Opponent& opponent, Random& random, const PlayerOptions& options = {1});

} // namespace travolinde::arena
