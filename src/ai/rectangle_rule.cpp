// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/rectangle_rule.h"

#include "ai/nearest_letter.h"

namespace travolinde {

namespace {

constexpr int kLargestSide = 20;
constexpr double kScoreCeiling = 1000.0;

struct DensityScore {
    Cell home;

    double score(const LetterGroup& group, int h, int w) const
    {
        return rectangleScore(home, {group.meanRow, group.meanCol}, h, w, group.count);
    }

    // The score squared is d² h w / n³, all whole numbers: compare that with the best squared,
    // leaving a margin far wider than the rounding of either side.
    bool mayBeat(const LetterGroup& group, int h, int w, double bestScore) const
    {
        const int n = group.count;
        const double left
            = static_cast<double>(squaredDistance(home.row, home.col, group.meanRow, group.meanCol))
            * static_cast<double>(h * w);
        return left < bestScore * bestScore * static_cast<double>(n * n * n) * (1.0 + 1e-9);
    }

    void record(const LetterGroup&, RectangleBest&) const { }
};

} // namespace

RectangleBest rectangleRuleSearch(const Match& match)
{
    DensityScore score {{match.mover().row, match.mover().col}};
    return rectangleSearch(match, kLargestSide, kScoreCeiling, score);
}

char rectangleRule(const Match& match)
{
    const RectangleBest best = rectangleRuleSearch(match);
    const auto chosen = nearestAvailableLetter(match, {match.mover().row, match.mover().col},
        best.r0, best.r0 + best.h - 1, best.c0, best.c0 + best.w - 1, false);
    return letterAt(match, *chosen);
}

} // namespace travolinde
