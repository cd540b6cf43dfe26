// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/ratings.h"

#include "platform/format.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace travolinde::arena {

namespace {

// Fits one strength per level to the matches between levels, by the Bradley-Terry model, and
// writes the result as JSON. fitLevelRatings folds the pairings into tables of games and points,
// adds a small prior, repeats an update until the strengths settle and converts them into ratings
// with their errors. ratingsJson then prints that list in the order it receives.
constexpr double kEloScale = 400.0 / 2.302585092994046; // 400 / ln 10
// One imagined draw for each pair that met. Ten wins out of ten count as 10.5 points from 11
// games, which keeps the rating of an unbeaten level finite.
constexpr double kPriorDraws = 1.0;

} // namespace

// Skips opponents that are not levels and levels playing themselves; with nothing left the result
// is empty.
std::vector<LevelRating> fitLevelRatings(const std::vector<PairingResult>& pairings)
{
    // Scores and matches between each pair of levels, both ways folded together.
    std::map<int, std::size_t> index;
    for (const PairingResult& p : pairings)
        if (p.opponent.kind == Opponent::Kind::Level && p.opponent.level != p.level) {
            index.emplace(p.level, 0);
            index.emplace(p.opponent.level, 0);
        }
    std::vector<int> levels;
    // std::map runs in key order, so rows, and the returned ratings, go by ascending level.
    for (auto& [level, k] : index) {
        k = levels.size();
        levels.push_back(level);
    }
    const std::size_t n = levels.size();
    std::vector<std::vector<double>> games(n, std::vector<double>(n, 0.0));
    std::vector<std::vector<double>> score(n, std::vector<double>(n, 0.0)); // row's points
    std::vector<int> played(n, 0);
    for (const PairingResult& p : pairings) {
        if (p.opponent.kind != Opponent::Kind::Level || p.opponent.level == p.level)
            continue;
        const std::size_t a = index[p.level];
        const std::size_t b = index[p.opponent.level];
        games[a][b] += p.matches;
        games[b][a] += p.matches;
        // With 6 wins, 2 draws and 2 losses, a gets 7 points and b gets 3.
        score[a][b] += p.wins + 0.5 * p.draws;
        score[b][a] += p.losses + 0.5 * p.draws;
        played[a] += p.matches;
        played[b] += p.matches;
    }
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            if (a != b && games[a][b] > 0) {
                games[a][b] += kPriorDraws;
                score[a][b] += kPriorDraws / 2;
            }

    // Hunter's minorisation-maximisation: each strength from its points and its games.
    std::vector<double> strength(n, 1.0);
    for (int round = 0; round < 10000; ++round) {
        double change = 0.0;
        // Strengths change in place, so later levels in a round already use the new values of
        // earlier ones.
        for (std::size_t a = 0; a < n; ++a) {
            double points = 0.0;
            double weight = 0.0;
            for (std::size_t b = 0; b < n; ++b)
                if (a != b && games[a][b] > 0) {
                    points += score[a][b];
                    weight += games[a][b] / (strength[a] + strength[b]);
                }
            if (weight <= 0.0)
                continue;
            const double next = points / weight;
            // The logarithm of the ratio measures relative change, equally for strong and weak
            // levels.
            change = std::max(change, std::abs(std::log(next / strength[a])));
            strength[a] = next;
        }
        // The geometric mean at 1: the ratings' mean at 1500.
        double logs = 0.0;
        for (const double s : strength)
            logs += std::log(s);
        // Dividing all by one factor leaves every ratio, and so every expected score, unchanged.
        for (double& s : strength)
            s /= std::exp(logs / static_cast<double>(n));
        if (change < 1e-12)
            break;
    }

    std::vector<LevelRating> ratings;
    for (std::size_t a = 0; a < n; ++a) {
        double information = 0.0;
        for (std::size_t b = 0; b < n; ++b)
            if (a != b && games[a][b] > 0) {
                const double sum = strength[a] + strength[b];
                // Games times p times 1 - p: 11 games between equals add 2.75, for a spread of
                // about 105.
                information += games[a][b] * strength[a] * strength[b] / (sum * sum);
            }
        LevelRating r;
        r.level = levels[a];
        // Strength 1 gives 1500; ten times the strength gives 400 more.
        r.rating = 1500.0 + kEloScale * std::log(strength[a]);
        r.spread = information > 0.0 ? kEloScale / std::sqrt(information) : 350.0;
        r.matches = played[a];
        ratings.push_back(r);
    }
    return ratings;
}

std::string ratingsJson(const std::vector<LevelRating>& ratings, const std::string& command)
{
    std::string json = "{\"format\":1,\"kind\":\"level_ratings\",\"command\":\"";
    for (const char c : command) {
        // Without the backslash, a quote in the command would end the JSON string early.
        if (c == '"' || c == '\\')
            json += '\\';
        json += c;
    }
    json += "\",\"levels\":{";
    for (std::size_t k = 0; k < ratings.size(); ++k) {
        if (k > 0)
            json += ',';
        json += format("\"%d\":{\"rating\":%.1f,\"rd\":%.1f,\"matches\":%d}", ratings[k].level,
            ratings[k].rating, ratings[k].spread, ratings[k].matches);
    }
    json += "}}\n";
    return json;
}

} // namespace travolinde::arena
