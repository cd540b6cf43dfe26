// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rectangle search of levels 5 and 6: every rectangle of the board up to a largest side,
// each scored by the group of free letters it holds, the lowest score winning unless a group
// lies on the way between the computer and the best group so far.

#include "engine/match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace travolinde {

// The free letters in scan order. Bit k of a group's mask stands for cells[k], so walking a
// mask from its lowest bit lists a group in scan order.
struct FreeLetters {
    int count = 0;
    std::array<Cell, kLetters> cells {};
};

// The free letters one rectangle holds, with their mean cell (whole-number means).
struct LetterGroup {
    std::uint32_t mask = 0;
    int count = 0;
    int meanRow = 0;
    int meanCol = 0;
};

// Sums over the board's top-left corners, so that any rectangle's group comes from four
// corners: entry [r][c] covers rows 0..r-1 and columns 0..c-1.
struct GroupSums {
    std::array<std::array<std::uint32_t, kCols + 1>, kRows + 1> mask {};
    std::array<std::array<int, kCols + 1>, kRows + 1> rowSum {};
    std::array<std::array<int, kCols + 1>, kRows + 1> colSum {};
    // Bit c of rowLetters[r] is set when (r, c) holds a free letter.
    std::array<std::uint64_t, kRows> rowLetters {};
};

struct RectangleBest {
    bool found = false;
    int r0 = 0;
    int c0 = 0;
    int h = 0;
    int w = 0;
    int meanRow = 0;
    int meanCol = 0;
    double score = 0.0;
    // Level 6's record: the first step of the best rectangle's tour.
    Cell firstStep {};
    // For each group size n, the group of the last rectangle visited holding exactly n free
    // letters, and the rank of that visit (-1: no such rectangle). Level 6 rebuilds from these
    // the tour table the last tours left behind.
    std::array<std::uint32_t, kLetters + 1> lastGroupOfSize {};
    std::array<int, kLetters + 1> lastVisitOfSize {};
};

FreeLetters listFreeLetters(const Match& match);
void fillGroupSums(const FreeLetters& letters, GroupSums& sums);

// A value lies strictly between p and q; when p == q nothing does.
inline bool strictlyBetween(int v, int p, int q)
{
    return (p < v && v < q) || (q < v && v < p);
}

// The group of rows r0 .. r1 - 1 and columns c0 .. c1 - 1 (already cut at the edges), when it
// holds at least one free letter.
inline LetterGroup groupOf(const GroupSums& sums, int r0, int r1, int c0, int c1)
{
    LetterGroup group;
    group.mask = sums.mask[r1][c1] ^ sums.mask[r0][c1] ^ sums.mask[r1][c0] ^ sums.mask[r0][c0];
    group.count = std::popcount(group.mask);
    group.meanRow
        = (sums.rowSum[r1][c1] - sums.rowSum[r0][c1] - sums.rowSum[r1][c0] + sums.rowSum[r0][c0])
        / group.count;
    group.meanCol
        = (sums.colSum[r1][c1] - sums.colSum[r0][c1] - sums.colSum[r1][c0] + sums.colSum[r0][c0])
        / group.count;
    return group;
}

constexpr double kPreferenceFloor = 0.07;
constexpr double kPreferenceStep = 0.05;

// The search over every rectangle (r0, c0, h, w), r0 outermost, then c0, h and w from 1 to
// largestSide (at most 40), cut at the board's bottom and right edges while h * w keeps the
// full size. Bit k of a group's mask stands for letter k of listFreeLetters(match).
//
// Score is the level's scoring of a rectangle:
//   double score(const LetterGroup&, int h, int w)
//   bool mayBeat(const LetterGroup&, int h, int w, double bestScore): false only when the
//       score is surely not below bestScore (a cheap test ahead of the score itself);
//   void record(const LetterGroup&, RectangleBest&): what the level keeps with a new best.
// For one group the score must never fall as the width grows.
//
// Widening a rectangle changes its group only when a column holding a free letter comes in,
// so the widths of one (r0, c0, h) fall into runs sharing a group. Within a run the first
// width decides: if it does not become the best, no later width can (same mean cell, a score
// no lower); if it does by its score, the rest score no lower than it. Only when it wins
// through the on-the-way preference, which may set the best above its own score, can the
// next width still undercut that value; after that the run is spent.
template <class Score>
RectangleBest rectangleSearch(
    const Match& match, int largestSide, double scoreCeiling, Score& score)
{
    const FreeLetters letters = listFreeLetters(match);
    GroupSums sums;
    fillGroupSums(letters, sums);
    const int homeRow = match.mover().row;
    const int homeCol = match.mover().col;

    RectangleBest best;
    best.score = scoreCeiling;
    best.lastVisitOfSize.fill(-1);
    int visit = 0;

    auto take = [&](const LetterGroup& group, double value, int r0, int c0, int h, int w) {
        best.found = true;
        best.score = value;
        best.r0 = r0;
        best.c0 = c0;
        best.h = h;
        best.w = w;
        best.meanRow = group.meanRow;
        best.meanCol = group.meanCol;
        score.record(group, best);
    };

    // The rectangles (r0, c0, h, firstWidth .. lastWidth), all holding `group`.
    auto visitRun
        = [&](const LetterGroup& group, int r0, int c0, int h, int firstWidth, int lastWidth) {
              const bool onTheWay = best.score > kPreferenceFloor && best.score < scoreCeiling
                  && strictlyBetween(group.meanCol, homeCol, best.meanCol)
                  && strictlyBetween(group.meanRow, homeRow, best.meanRow);
              const int w = onTheWay ? firstWidth + 1 : firstWidth;
              if (onTheWay)
                  take(group, best.score - kPreferenceStep, r0, c0, h, firstWidth);
              if (w <= lastWidth && score.mayBeat(group, h, w, best.score)) {
                  const double s = score.score(group, h, w);
                  if (s < best.score)
                      take(group, s, r0, c0, h, w);
              }
              best.lastGroupOfSize[group.count] = group.mask;
              best.lastVisitOfSize[group.count] = visit++;
          };

    std::array<std::uint64_t, kCols + 1> stripLetters {};
    for (int r0 = 0; r0 < kRows; ++r0) {
        // Columns holding a free letter in rows r0 .. r0 + h - 1 (cut at the bottom edge).
        std::uint64_t columns = 0;
        for (int h = 1; h <= largestSide; ++h) {
            if (r0 + h - 1 < kRows)
                columns |= sums.rowLetters[r0 + h - 1];
            stripLetters[h] = columns;
        }
        for (int c0 = 0; c0 < kCols; ++c0)
            for (int h = 1; h <= largestSide; ++h) {
                // Bit j: column c0 + j holds a free letter of the strip.
                const std::uint64_t ahead = stripLetters[h] >> c0;
                const int r1 = std::min(r0 + h, kRows);
                // Each run starts at a width whose last column holds a free letter.
                for (int w = std::countr_zero(ahead) + 1; w <= largestSide;) {
                    const std::uint64_t rest = ahead >> w;
                    const int lastWidth
                        = rest ? std::min(w + std::countr_zero(rest), largestSide) : largestSide;
                    visitRun(groupOf(sums, r0, r1, c0, c0 + w), r0, c0, h, w, lastWidth);
                    w = lastWidth + 1;
                }
            }
    }
    return best;
}

} // namespace travolinde
