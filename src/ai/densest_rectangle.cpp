// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/densest_rectangle.h"

#include <array>
#include <cmath>
#include <limits>

namespace travolinde {

double densityScore(int height, int width, int candidates)
{
    const double lone = candidates == 1 ? 100.0 : 1.0;
    return std::sqrt(static_cast<double>(height * width)) * lone
        / std::sqrt(static_cast<double>(candidates * candidates * candidates));
}

namespace {

// Every score the search can meet, by height, width and number of free letters, worked out
// once with densityScore itself so the search compares the very same doubles. A rectangle
// without free letters scores infinity and so is passed over.
using ScoreTable
    = std::array<std::array<std::array<double, kLetters + 1>, kDenseSide + 1>, kDenseSide + 1>;

const ScoreTable& scoreTable()
{
    static const ScoreTable table = [] {
        ScoreTable t {};
        for (int h = 1; h <= kDenseSide; ++h)
            for (int w = 1; w <= kDenseSide; ++w) {
                t[h][w][0] = std::numeric_limits<double>::infinity();
                for (int n = 1; n <= kLetters; ++n)
                    t[h][w][n] = densityScore(h, w, n);
            }
        return t;
    }();
    return table;
}

// freeAbove[r][c]: the free letters in rows 0..r-1 and columns 0..c-1 of the board. Rows and
// columns run on past the edges, where they add nothing, so a rectangle cut off at the edge
// is counted like any other.
constexpr int kCountRows = kRows + kDenseSide;
constexpr int kCountCols = kCols + kDenseSide;
using RunningCounts = std::array<std::array<int, kCountCols>, kCountRows>;

void countFreeLetters(const Match& match, RunningCounts& freeAbove)
{
    freeAbove[0].fill(0);
    for (int r = 1; r < kCountRows; ++r) {
        int inRow = 0;
        freeAbove[r][0] = 0;
        for (int c = 1; c < kCountCols; ++c) {
            if (r <= kRows && c <= kCols && isCandidate(match, r - 1, c - 1))
                ++inRow;
            freeAbove[r][c] = freeAbove[r - 1][c] + inRow;
        }
    }
}

} // namespace

DenseRectangle densestRectangle(const Match& match)
{
    const ScoreTable& score = scoreTable();
    RunningCounts freeAbove;
    countFreeLetters(match, freeAbove);

    double best = 1000.0;
    DenseRectangle densest {0, 0, 0, 0};
    for (int r0 = 0; r0 < kRows; ++r0)
        for (int c0 = 0; c0 < kCols; ++c0)
            for (int h = 1; h <= kDenseSide; ++h) {
                const auto& top = freeAbove[r0];
                const auto& bottom = freeAbove[r0 + h];
                const int left = bottom[c0] - top[c0];
                for (int w = 1; w <= kDenseSide; ++w) {
                    const int n = bottom[c0 + w] - top[c0 + w] - left;
                    // A board holds 26 letters; a hand-made one with more is scored directly.
                    const double s = n <= kLetters ? score[h][w][n] : densityScore(h, w, n);
                    if (s < best) {
                        best = s;
                        densest = {r0, c0, h, w};
                    }
                }
            }
    return densest;
}

} // namespace travolinde
