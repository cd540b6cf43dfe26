// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/player.h"

#include <stdexcept>
#include <string>

namespace travolinde {

// A player that is not a person answered a letter the rules do not allow now, or nothing: a
// fault in that player, never a way for a match to go on.
class IllegalAnswer : public std::logic_error {
public:
    explicit IllegalAnswer(const std::string& what)
        : std::logic_error(what)
    {
    }
};

// Plays a dealt match from the first start letter to its end: the opener chooses its start
// letter first and moves first in every turn, each answer is checked and played by the rules
// (engine/rules.h), and the observer sees every step. A person's answer that is not a letter
// is asked again; any other player's illegal answer throws IllegalAnswer, naming the player,
// the answer and the position.
MatchEnd playMatch(Match& match, Player& player, Player& computer, MatchObserver& observer);

// Plays with no one watching.
MatchEnd playMatch(Match& match, Player& player, Player& computer);

} // namespace travolinde
