// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The levels on one rating scale: a Bradley-Terry fit of every match the arena played between
// two different levels, a draw counted half a win for each, on the Elo scale (400 points for
// ten times the odds), the levels' mean at 1500.

#include "arena/statistics.h"

#include <string>
#include <vector>

namespace travolinde::arena {

struct LevelRating {
    int level = 0;
    double rating = 1500.0;
    // The standard error of the rating, from the fit's information: the "rd" a player's
    // Glicko-2 takes for the level as an opponent.
    double spread = 0.0;
    int matches = 0; // against other levels
};

// The fit of the pairings between levels (the others are left out), one row a level met, in
// the levels' order. Each pair of levels gets one drawn match more than it played, which
// keeps a level that never won (or never lost) on the scale.
std::vector<LevelRating> fitLevelRatings(const std::vector<PairingResult>& pairings);

// The ratings as one JSON object with its line end, for data/level_ratings.json and the page:
// {"format":1,"kind":"level_ratings","command":"...","levels":{"1":{"rating":...,"rd":...,
//  "matches":...},...}}
std::string ratingsJson(const std::vector<LevelRating>& ratings, const std::string& command);

} // namespace travolinde::arena
