#pragma once

#include "engine/player.h"

namespace travolinde {

enum class MatchEnd {
    Finished, // all twelve turns played
    Menu, // a player asked for the menu
    Exit, // a player asked to leave the program, or its input ended
};

// Plays a dealt match from the first start letter to its end: the opener chooses its start
// letter first and moves first in every turn, each letter goes through takeLetter, and the
// observer sees every step.
MatchEnd playMatch(Match& match, Player& player, Player& computer, MatchObserver& observer);

// Plays with no one watching.
MatchEnd playMatch(Match& match, Player& player, Player& computer);

} // namespace travolinde
