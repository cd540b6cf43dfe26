// SPDX-License-Identifier: GPL-3.0-or-later
// The levels' ratings: the Bradley-Terry fit finds known strengths again, and the arena's
// --ratings file is the fit of the table the same run prints, in the table's order.

#include "arena/ratings.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace travolinde::arena {
namespace {

PairingResult pairing(int level, int opponent, int matches, int wins, int draws)
{
    PairingResult p;
    p.level = level;
    p.opponent = {Opponent::Kind::Level, opponent};
    p.matches = matches;
    p.wins = wins;
    p.draws = draws;
    p.losses = matches - wins - draws;
    return p;
}

TEST(LevelRatings, KnownStrengthsAreFoundAgain)
{
    // Three levels 0, 200 and 500 points apart, each pair a million matches both ways with
    // the wins the model expects: the fit must give back the gaps.
    const std::map<int, double> truth = {{1, 1300.0}, {2, 1500.0}, {3, 1800.0}};
    std::vector<PairingResult> table;
    const int n = 1000000;
    for (const auto& [a, ra] : truth)
        for (const auto& [b, rb] : truth) {
            if (a == b)
                continue;
            const double expected = 1.0 / (1.0 + std::pow(10.0, (rb - ra) / 400.0));
            table.push_back(pairing(a, b, n, static_cast<int>(std::lround(n * expected)), 0));
        }
    // A pairing against another kind of opponent, and a level against itself, count for
    // nothing.
    table.push_back(pairing(1, 1, 100, 100, 0));
    PairingResult nearest = pairing(3, 0, 100, 0, 0);
    nearest.opponent = {Opponent::Kind::Nearest, 0};
    table.push_back(nearest);
    const auto fit = fitLevelRatings(table);
    ASSERT_EQ(fit.size(), 3u);
    EXPECT_NEAR(fit[1].rating - fit[0].rating, 200.0, 0.1);
    EXPECT_NEAR(fit[2].rating - fit[1].rating, 300.0, 0.1);
    EXPECT_NEAR((fit[0].rating + fit[1].rating + fit[2].rating) / 3, 1500.0, 0.1);
    for (const auto& r : fit) {
        EXPECT_EQ(r.matches, 4 * n);
        EXPECT_LT(r.spread, 1.0);
    }
}

TEST(LevelRatings, ALevelThatNeverWinsStaysOnTheScale)
{
    const auto fit = fitLevelRatings({pairing(1, 2, 10, 0, 0), pairing(2, 1, 10, 10, 0)});
    ASSERT_EQ(fit.size(), 2u);
    EXPECT_TRUE(std::isfinite(fit[0].rating));
    EXPECT_LT(fit[0].rating, fit[1].rating);
    EXPECT_GT(fit[0].spread, 0.0);
}

std::string run(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

TEST(LevelRatings, TheArenasFileIsTheFitOfItsTable)
{
    const std::string file = testing::tempPath("ratings", "levels.json");
    const std::string csv = run(std::string("\"") + TRAVOLINDE_ARENA
        + "\" --level 1-5 --opponent level:1-5 --matches 30 --seed 4 --csv --ratings \"" + file
        + "\"");
    // The table's rows: level, opponent, matches, wins, draws, losses, ...
    std::vector<PairingResult> table;
    std::map<int, double> points;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        int level = 0, opponent = 0, matches = 0, wins = 0, draws = 0, losses = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,level:%d,%d,%d,%d,%d", &level, &opponent, &matches,
                      &wins, &draws, &losses),
            6)
            << line;
        table.push_back(pairing(level, opponent, matches, wins, draws));
        if (level != opponent) {
            points[level] += wins + 0.5 * draws;
            points[opponent] += losses + 0.5 * draws;
        }
    }
    ASSERT_EQ(table.size(), 25u);
    const auto fit = fitLevelRatings(table);
    std::ifstream in(file);
    const auto json = nlohmann::json::parse(in);
    std::remove(file.c_str());
    EXPECT_EQ(json["kind"], "level_ratings");
    EXPECT_EQ(json["command"],
        "travolinde-arena --level 1-5 --opponent level:1-5 --matches 30 --seed 4 --csv");
    ASSERT_EQ(json["levels"].size(), 5u);
    for (const auto& r : fit) {
        const auto& kept = json["levels"][std::to_string(r.level)];
        EXPECT_NEAR(kept["rating"].get<double>(), r.rating, 0.051) << r.level;
        EXPECT_NEAR(kept["rd"].get<double>(), r.spread, 0.051) << r.level;
    }
    // Every pair met equally often, so the ratings rank the levels as their points do.
    for (const auto& a : fit)
        for (const auto& b : fit)
            if (points[a.level] > points[b.level]) {
                EXPECT_GT(a.rating, b.rating) << a.level << " " << b.level;
            }
}

TEST(LevelRatings, TheKeptRatingsAreTheFitOfTheKeptTable)
{
    // data/level_ratings_arena.txt is the run the command in data/level_ratings.json printed:
    // its rows of results, "N NAME   level:M   matches wins draws losses ...".
    std::ifstream table(TRAVOLINDE_DATA_DIR "/level_ratings_arena.txt");
    ASSERT_TRUE(table);
    std::vector<PairingResult> pairings;
    for (std::string line; std::getline(table, line);) {
        int level = 0, opponent = 0, matches = 0, wins = 0, draws = 0, losses = 0;
        char name[32] = {};
        if (std::sscanf(line.c_str(), " %d %31s level:%d %d %d %d %d", &level, name, &opponent,
                &matches, &wins, &draws, &losses)
            == 7)
            pairings.push_back(pairing(level, opponent, matches, wins, draws));
    }
    ASSERT_EQ(pairings.size(), 64u);
    std::ifstream kept(TRAVOLINDE_DATA_DIR "/level_ratings.json");
    const auto json = nlohmann::json::parse(kept);
    EXPECT_EQ(json["command"].get<std::string>().rfind("travolinde-arena --all-levels", 0), 0u);
    const auto fit = fitLevelRatings(pairings);
    ASSERT_EQ(fit.size(), 8u);
    for (const auto& r : fit) {
        const auto& level = json["levels"][std::to_string(r.level)];
        EXPECT_NEAR(level["rating"].get<double>(), r.rating, 0.051) << r.level;
        EXPECT_NEAR(level["rd"].get<double>(), r.spread, 0.051) << r.level;
    }
}

} // namespace
} // namespace travolinde::arena
