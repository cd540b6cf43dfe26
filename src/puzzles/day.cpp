// SPDX-License-Identifier: GPL-3.0-or-later
#include "puzzles/day.h"

#include "puzzles/level_matches.h"

#include <array>
#include <charconv>
#include <utility>

namespace travolinde::puzzles {

namespace {

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::optional<int> digits(std::string_view text)
{
    int value = 0;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc {})
        return std::nullopt;
    return value;
}

// The pairings a day tries in turn on its board, the players drawing from the generators of
// match k of the day's run for the k-th.
constexpr std::array<LevelPairing, 6> kDay = {{
    {7, 6, Side::Player},
    {6, 7, Side::Computer},
    {5, 7, Side::Player},
    {7, 5, Side::Computer},
    {4, 7, Side::Player},
    {7, 3, Side::Computer},
}};

// The boards of the day's run a day may go through; no date met so far needs a second.
constexpr int kDayBoards = 16;

} // namespace

std::optional<Date> parseDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    const auto day = digits(text.substr(8, 2));
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1
        || *day > daysIn(*year, *month))
        return std::nullopt;
    return Date {*year, *month, *day};
}

std::string dateText(const Date& date)
{
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    std::string year = std::to_string(date.year);
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    return year + "-" + two(date.month) + "-" + two(date.day);
}

Date localDate(std::time_t now)
{
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::uint64_t dayCode(const Date& date)
{
    return static_cast<std::uint64_t>(date.year) * 10000
        + static_cast<std::uint64_t>(date.month) * 100 + static_cast<std::uint64_t>(date.day);
}

PuzzleRules dayRules()
{
    PuzzleRules rules;
    rules.mostFree = 16;
    return rules;
}

std::optional<Puzzle> puzzleOfTheDay(const Date& date, solver::Solver& solver)
{
    const std::uint64_t code = dayCode(date);
    // The board of the day first, every pairing on it; then the next boards of the day's run.
    for (int board = 0; board < kDayBoards; ++board)
        for (std::size_t k = 0; k < kDay.size(); ++k) {
            const int players = board * static_cast<int>(kDay.size()) + static_cast<int>(k);
            std::vector<Puzzle> found
                = levelMatchPuzzles(code, board, players, kDay[k], solver, dayRules());
            if (found.empty())
                continue;
            // The best grade, then the most metres the plain rules lose; among equals the one
            // met first, with the most free letters.
            std::size_t best = 0;
            for (std::size_t j = 1; j < found.size(); ++j)
                if (std::pair(found[j].grade, found[j].plainLoss)
                    > std::pair(found[best].grade, found[best].plainLoss))
                    best = j;
            Puzzle puzzle = std::move(found[best]);
            puzzle.source.kind = "day";
            puzzle.source.date = dateText(date);
            return puzzle;
        }
    return std::nullopt;
}

} // namespace travolinde::puzzles
