// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Il problema del giorno": one puzzle a calendar day, the same for everyone. Its board is the
// board of the day, the code made of the date's digits (20270305 for 5 March 2027) dealt as
// the arena's first match of that seed, as the page deals it; two levels play it, and the
// best-graded instructive position of their match is the day's puzzle. A match with none
// gives way to the next pairing on the same board, and a board with none to the next board of
// the day's run (the arena's next match of the same seed).

#include "puzzles/puzzle.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde::puzzles {

struct Date {
    int year = 2027;
    int month = 1;
    int day = 1;
    friend bool operator==(const Date&, const Date&) = default;
};

// A date written YYYY-MM-DD, and only a real one.
std::optional<Date> parseDate(std::string_view text);
std::string dateText(const Date& date);

// The calendar date at `now` where the program runs (its local time zone).
Date localDate(std::time_t now);

// The day's code: the date's digits as one number.
std::uint64_t dayCode(const Date& date);

// The free letters of the day's puzzles: few enough that a phone proves one in a moment.
PuzzleRules dayRules();

// The puzzle of `date`, solved with `solver`; nothing only if no pairing finds an instructive
// position on the first boards of the day's run, which no date met so far does.
std::optional<Puzzle> puzzleOfTheDay(const Date& date, solver::Solver& solver);

} // namespace travolinde::puzzles
