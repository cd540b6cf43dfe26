// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"
#include "engine/result.h"

#include <array>
#include <optional>
#include <string>

namespace travolinde {

// What a record keeps of one match: enough to replay it letter by letter.
struct MatchRecord {
    std::array<Cell, kLetters> cells {}; // letter i's cell, A first
    Side opener = Side::Player;
    std::string letters; // every letter taken, in order; the sides alternate from the opener
    int playerTotal = 0;
    int computerTotal = 0;
    std::optional<Result> result; // none for a match left before its end: "abandoned"
    int level = 1;
    std::string opponent; // who held the player's side in the arena; empty in the game
};

// The record of a match as the turn loop leaves it. A match left before its end ("0", "9",
// end of input) is `abandoned`; a finished one gets its result from the totals.
MatchRecord recordOf(const Match& match, bool abandoned);

// The side that takes the letter at `pick` (0 for the opener's start letter).
inline Side pickSide(const MatchRecord& record, int pick)
{
    return pick % 2 == 0 ? record.opener : otherSide(record.opener);
}

// The record as one line of JSON with its line end, fields in a fixed order.
std::string recordLine(const MatchRecord& record);

const char* resultName(std::optional<Result> result);
const char* sideName(Side side);

} // namespace travolinde
