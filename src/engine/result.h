// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace travolinde {

struct Match;

// How a finished match ends, from the computer's side: the shorter total wins.
enum class Result { ComputerWins, Draw, PlayerWins };

Result matchResult(const Match& match);

} // namespace travolinde
