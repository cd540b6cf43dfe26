// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "level_memory.h"

// The plain reading of the rectangle search of levels 5 and 6: every rectangle scanned cell by
// cell, every tour walked on the match's own tables. Slow, and the reference the fast search
// is checked against.

#include "ai/nearest_letter.h"
#include "engine/distance.h"
#include "engine/match.h"
#include "test_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

namespace travolinde::testing {

struct PlainBest {
    bool found = false;
    int r0 = 0;
    int c0 = 0;
    int h = 0;
    int w = 0;
    int meanRow = 0;
    int meanCol = 0;
    double score = 0.0;
    Cell firstStep {};
    // How often the on-the-way preference set the best.
    int preferences = 0;
};

// The candidates of one rectangle in scan order.
struct PlainRectangle {
    int h = 0;
    int w = 0;
    int n = 0;
    int meanRow = 0;
    int meanCol = 0;
    std::array<Cell, kLetters> cells {};
};

// ScoreOf: double(Match&, const PlainRectangle&, Cell& firstStep).
template <class MatchRecord, class ScoreOf>
PlainBest plainRectangleSearch(
    MatchRecord& match, int largestSide, double scoreCeiling, ScoreOf scoreOf)
{
    PlainBest best;
    best.score = scoreCeiling;
    for (int r0 = 0; r0 < kRows; ++r0)
        for (int c0 = 0; c0 < kCols; ++c0)
            for (int h = 1; h <= largestSide; ++h)
                for (int w = 1; w <= largestSide; ++w) {
                    PlainRectangle rect;
                    rect.h = h;
                    rect.w = w;
                    int rowSum = 0;
                    int colSum = 0;
                    for (int r = r0; r < std::min(r0 + h, kRows); ++r)
                        for (int c = c0; c < std::min(c0 + w, kCols); ++c)
                            if (isCandidate(match, r, c)) {
                                rect.cells[rect.n++] = {r, c};
                                rowSum += r;
                                colSum += c;
                            }
                    if (rect.n == 0)
                        continue;
                    rect.meanRow = rowSum / rect.n;
                    rect.meanCol = colSum / rect.n;
                    Cell firstStep {};
                    double s = scoreOf(match, rect, firstStep);
                    const bool preferred = best.score > 0.07 && best.score < scoreCeiling
                        && ((match.computer().col < rect.meanCol && rect.meanCol < best.meanCol)
                            || (best.meanCol < rect.meanCol && rect.meanCol < match.computer().col))
                        && ((match.computer().row < rect.meanRow && rect.meanRow < best.meanRow)
                            || (best.meanRow < rect.meanRow
                                && rect.meanRow < match.computer().row));
                    if (preferred)
                        s = best.score - 0.05;
                    if (s < best.score) {
                        best.found = true;
                        best.score = s;
                        best.r0 = r0;
                        best.c0 = c0;
                        best.h = h;
                        best.w = w;
                        best.meanRow = rect.meanRow;
                        best.meanCol = rect.meanCol;
                        best.firstStep = firstStep;
                        best.preferences += preferred ? 1 : 0;
                    }
                }
    return best;
}

inline PlainBest plainDensitySearch(const Match& match)
{
    Match copy = match;
    return plainRectangleSearch(copy, 20, 1000.0, [](Match& m, const PlainRectangle& rect, Cell&) {
        const double d
            = cellDistance(m.computer().row, m.computer().col, rect.meanRow, rect.meanCol);
        return d * std::sqrt(static_cast<double>(rect.h * rect.w))
            / std::sqrt(static_cast<double>(rect.n * rect.n * rect.n));
    });
}

// The letter of the best group nearest the computer.
inline char plainRectangleRule(const Match& match, const PlainBest& best)
{
    const auto chosen = nearestAvailableLetter(match, {match.computer().row, match.computer().col},
        best.r0, best.r0 + best.h - 1, best.c0, best.c0 + best.w - 1, false);
    return letterAt(match, *chosen);
}

inline char plainRectangleRule(const Match& match)
{
    return plainRectangleRule(match, plainDensitySearch(match));
}

// The greedy tour on the match's tourCells and tourFree.
inline double plainTourScore(TourMatch& m, const PlainRectangle& rect, Cell& firstStep)
{
    const int n = rect.n;
    m.tourCells[0] = {m.computer().row, m.computer().col};
    for (int j = 1; j <= n; ++j)
        m.tourCells[j] = rect.cells[j - 1];
    Cell position {m.computer().row, m.computer().col};
    double tourLength = 0.0;
    for (int step = 0; step < n; ++step) {
        int stepBest = 1000;
        int chosen = -1;
        for (int j = 1; j <= n; ++j) {
            if (m.tourFree[j] == 0)
                continue;
            const double d
                = cellDistance(position.row, position.col, m.tourCells[j].row, m.tourCells[j].col);
            if (d < stepBest) {
                stepBest = static_cast<int>(d);
                chosen = j;
            }
        }
        m.tourFree[chosen] = 0;
        position = m.tourCells[chosen];
        if (step == 0)
            firstStep = position;
        tourLength = tourLength + stepBest;
    }
    m.tourFree.fill(1);
    return std::sqrt(tourLength / n);
}

inline PlainBest plainTourSearch(TourMatch& match)
{
    return plainRectangleSearch(match, 15, 3000.0, plainTourScore);
}

inline char plainTourRule(TourMatch& match)
{
    const PlainBest best = plainTourSearch(match);
    return letterAt(match, best.firstStep);
}

// A random board at the computer's move in `turn` (1 to 12): when the computer opened, both
// sides have taken `turn` letters; when the player opened, the player one more. The computer
// stands on the last of its own letters.
inline Match positionAtTurn(std::uint64_t seed, int turn, bool computerOpened, int level)
{
    Match match = randomMatch(seed, level, computerOpened ? Side::Computer : Side::Player);
    std::mt19937_64 draw(seed * 7919 + 17);
    std::array<int, kLetters> order {};
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), draw);
    const int used = 2 * turn + (computerOpened ? 0 : 1);
    // The computer's letters are every other one of the taken letters, its last among them.
    const int computerLast = computerOpened ? 2 * (turn - 1) : 2 * (turn - 1) + 1;
    for (int k = 0; k < used; ++k)
        markUsed(match, static_cast<char>('A' + order[k]));
    match.computer().row = letterCell(match, order[computerLast]).row;
    match.computer().col = letterCell(match, order[computerLast]).col;
    match.turn = turn;
    match.position.mover = Side::Computer;
    return match;
}

} // namespace travolinde::testing
