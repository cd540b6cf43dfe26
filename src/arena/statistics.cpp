// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/statistics.h"

#include "engine/result.h"
#include "levels/level_table.h"

#include <cmath>

namespace travolinde::arena {

namespace {

// Accumulates the results of a pairing match by match and derives means and spreads on request.
// Only counts, sums and sums of squares are kept for the totals, so the spread comes from the
// squares less mean times sum, over n - 1: totals 10 and 14 give 296 - 12 * 24 = 8, a spread of
// about 2.83. Fewer than two matches give 0, and so does a variance that rounding leaves below
// zero.
double sampleSpread(std::int64_t sum, std::int64_t squares, int n)
{
    if (n < 2)
        return 0.0;
    const double mean = static_cast<double>(sum) / n;
    const double variance
        = (static_cast<double>(squares) - mean * static_cast<double>(sum)) / (n - 1);
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}

} // namespace

// Call it once for each finished match, since nothing here detects a repeat.
void PairingResult::add(const Match& match, int index, std::optional<int> provenMargin,
    std::optional<double> turnOneProof)
{
    ++matches;
    const Result result = matchResult(match);
    if (match.opener == Side::Computer) {
        ++opened;
        if (result == Result::ComputerWins)
            ++openedWins;
        // Counted only inside the opener's branch, so a proof passed for a match the player opened
        // is ignored.
        if (turnOneProof) {
            ++openedTurnOneProven;
            openedTurnOneProofs.add(*turnOneProof);
        }
    }
    // Draws are listed too, not just losses.
    if (level == kMaestroLevel && result != Result::ComputerWins)
        unwon.push_back(
            {index, match.opener, match.computer().total, match.player().total, provenMargin});
    switch (result) {
    case Result::ComputerWins:
        ++wins;
        break;
    case Result::Draw:
        ++draws;
        break;
    case Result::PlayerWins:
        ++losses;
        break;
    }
    // Widened to 64 bits before squaring, so the products and their running sums are not computed
    // in int.
    const std::int64_t computer = match.computer().total;
    const std::int64_t player = match.player().total;
    computerSum += computer;
    computerSquares += computer * computer;
    playerSum += player;
    playerSquares += player * player;
}

// With no matches the mean is 0 rather than a division by zero.
double PairingResult::computerMean() const
{
    return matches > 0 ? static_cast<double>(computerSum) / matches : 0.0;
}

double PairingResult::computerSpread() const
{
    return sampleSpread(computerSum, computerSquares, matches);
}

double PairingResult::playerMean() const
{
    return matches > 0 ? static_cast<double>(playerSum) / matches : 0.0;
}

double PairingResult::playerSpread() const
{
    return sampleSpread(playerSum, playerSquares, matches);
}

} // namespace travolinde::arena
