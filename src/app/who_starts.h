// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

#include <optional>
#include <string>

namespace travolinde {

struct Console;
struct Random;

// The dialog's text after the clear, ending with its question.
std::string whoStartsScreen();

// Asks who opens the match, asking again after a wrong answer; "3" draws the opener from
// `random`. Nothing at end of input.
std::optional<Side> chooseOpener(Console& console, Random& random);

} // namespace travolinde
