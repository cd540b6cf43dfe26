// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/look_ahead.h"

#include "ai/leg_table.h"
#include "ai/letter_pool.h"
#include "engine/match.h"

#include <algorithm>
#include <array>

namespace travolinde {

namespace {

// For each pool position the other positions from nearest to farthest. A path's length is
// still summed leg by leg from 0.0 in path order, so every comparison meets the same doubles as
// a path-by-path reckoning would.
using NearestOrder = std::array<std::array<int, kLetters>, kLetters>;

void sortByDistance(const LegTable& legs, NearestOrder& nearest)
{
    const int n = legs.size;
    for (int a = 0; a < n; ++a) {
        auto& order = nearest[a];
        int k = 0;
        for (int b = 0; b < n; ++b)
            if (b != a)
                order[k++] = b;
        std::stable_sort(order.begin(), order.begin() + k,
            [&](int x, int y) { return legs.leg[a][x] < legs.leg[a][y]; });
    }
}

// The shortest path's length over every first letter, taking the first letters in pool order
// so that a tie keeps the earlier one. Beyond the first letter only the length matters, so
// the later letters are tried nearest first and a branch stops as soon as its running sum
// reaches the best: adding a leg never makes a sum smaller, so nothing after it can be
// strictly shorter.
int bestFirstPosition(const LegTable& legs, const NearestOrder& nearest)
{
    const int n = legs.size;
    double best = 1000.0;
    int bestFirst = -1;
    for (int i = 0; i < n; ++i) {
        const double s1 = 0.0 + legs.fromStart[i];
        if (s1 >= best)
            continue;
        const auto& fromI = nearest[i];
        for (int a = 0; a < n - 1; ++a) {
            const int j = fromI[a];
            const double s2 = s1 + legs.leg[i][j];
            if (s2 >= best)
                break;
            const auto& fromJ = nearest[j];
            for (int b = 0; b < n - 1; ++b) {
                const int k = fromJ[b];
                if (k == i)
                    continue;
                const double s3 = s2 + legs.leg[j][k];
                if (s3 >= best)
                    break;
                const auto& fromK = nearest[k];
                for (int c = 0; c < n - 1; ++c) {
                    const int l = fromK[c];
                    if (l == i || l == j)
                        continue;
                    const double s4 = s3 + legs.leg[k][l];
                    if (s4 >= best)
                        break;
                    // The last leg: the nearest letter still unused is the shortest ending.
                    const auto& fromL = nearest[l];
                    for (int d = 0; d < n - 1; ++d) {
                        const int m = fromL[d];
                        if (m == i || m == j || m == k)
                            continue;
                        const double s5 = s4 + legs.leg[l][m];
                        if (s5 < best) {
                            best = s5;
                            bestFirst = i;
                        }
                        break;
                    }
                }
            }
        }
    }
    return bestFirst;
}

} // namespace

Proposal lookAheadSearch(const Match& match, LetterPool& pool)
{
    pool.candidatePath[0] = lastLetter(match, match.position.mover);
    compactPool(match, pool);
    const int n = pool.poolSize;
    if (n < lookAheadDepth)
        return {};

    LegTable legs;
    fillLegs(match, pool, legs);
    NearestOrder nearest;
    sortByDistance(legs, nearest);
    const int first = bestFirstPosition(legs, nearest);

    // The last path met is the pool's last five positions, from the end backwards.
    for (int q = 1; q <= lookAheadDepth; ++q)
        pool.candidatePath[q] = pool.letterPool[n - q];

    if (first < 0)
        return {};
    const char letter = pool.letterPool[first];
    return {letter, letterCell(match, letterIndex(letter))};
}

} // namespace travolinde
