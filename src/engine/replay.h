// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"
#include "engine/player.h"

#include <string_view>

namespace travolinde {

// The match dealt with letter i on cells[i] and opened by `opener`, with `letters` taken in
// order through the rules, the sides alternating from the opener. The observer sees each
// letter as playMatch shows it. Throws std::invalid_argument at the first letter the rules
// refuse, saying which.
Match replayLetters(const std::array<Cell, kLetters>& cells, int level, Side opener,
    std::string_view letters, MatchObserver& observer);
Match replayLetters(
    const std::array<Cell, kLetters>& cells, int level, Side opener, std::string_view letters);

} // namespace travolinde
