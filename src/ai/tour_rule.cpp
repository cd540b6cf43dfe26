// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/tour_rule.h"

#include "ai/nearest_letter.h"
#include "engine/distance.h"

#include <vector>

namespace travolinde {

namespace {

constexpr int kLargestSide = 15;
constexpr double kScoreCeiling = 3000.0;

// The tour of a group: whole metres walked and the letter of its first step.
struct Tour {
    int length = 0;
    int firstStep = 0;
};

// Tours already walked in this move, by group. Many rectangles hold the same group (a
// rectangle widened or lowered over empty cells, or cut by the board's edge at several sizes),
// and a group's tour depends on nothing else.
struct TourMemo {
    static constexpr int kSlotBits = 13;
    static constexpr int kSlots = 1 << kSlotBits;
    struct Slot {
        std::uint32_t mask = 0;
        Tour tour;
    };
    std::vector<Slot> slots = std::vector<Slot>(kSlots);
    int used = 0;

    static int slotOf(std::uint32_t mask)
    {
        return static_cast<int>((mask * 0x9E3779B1u) >> (32 - kSlotBits));
    }
};

struct TourScore {
    const FreeLetters& letters;
    // Whole metres from the computer to letter k, and between letters j and k.
    std::array<int, kLetters> fromHome {};
    std::array<std::array<int, kLetters>, kLetters> apart {};
    TourMemo memo;

    TourScore(const FreeLetters& free, Cell home)
        : letters(free)
    {
        for (int k = 0; k < letters.count; ++k) {
            const Cell a = letters.cells[k];
            fromHome[k] = legMetres(home.row, home.col, a.row, a.col);
            for (int j = 0; j < letters.count; ++j)
                apart[k][j] = legMetres(a.row, a.col, letters.cells[j].row, letters.cells[j].col);
        }
    }

    // The greedy walk: each step to the nearest unvisited letter by whole metres, the first in
    // scan order among equals. A letter stands nearer than a whole number m exactly when its
    // whole metres are below m, so whole metres decide each step as the exact distances would.
    Tour walk(std::uint32_t group) const
    {
        Tour tour;
        std::uint32_t unvisited = group;
        int at = -1;
        while (unvisited != 0) {
            int stepBest = 1000;
            int chosen = -1;
            for (std::uint32_t rest = unvisited; rest != 0; rest &= rest - 1) {
                const int k = std::countr_zero(rest);
                const int d = at < 0 ? fromHome[k] : apart[at][k];
                if (d < stepBest) {
                    stepBest = d;
                    chosen = k;
                }
            }
            if (at < 0)
                tour.firstStep = chosen;
            unvisited &= ~(std::uint32_t {1} << chosen);
            tour.length += stepBest;
            at = chosen;
        }
        return tour;
    }

    Tour tourOf(std::uint32_t group)
    {
        int slot = TourMemo::slotOf(group);
        while (memo.slots[slot].mask != 0) {
            if (memo.slots[slot].mask == group)
                return memo.slots[slot].tour;
            slot = (slot + 1) & (TourMemo::kSlots - 1);
        }
        const Tour tour = walk(group);
        // Past three quarters full the table stops growing and tours are walked afresh.
        if (memo.used < TourMemo::kSlots / 4 * 3) {
            memo.slots[slot] = {group, tour};
            ++memo.used;
        }
        return tour;
    }

    double score(const LetterGroup& group, int, int)
    {
        return tourScore(static_cast<double>(tourOf(group.mask).length), group.count);
    }

    // Every step walks at least one metre, so no tour scores below 1.
    bool mayBeat(const LetterGroup&, int, int, double bestScore) const { return bestScore > 1.0; }

    void record(const LetterGroup& group, RectangleBest& best)
    {
        best.firstStep = letters.cells[tourOf(group.mask).firstStep];
    }
};

// The k-th letter (from 0) of a group in scan order.
Cell letterOfGroup(const FreeLetters& letters, std::uint32_t group, int k)
{
    for (; k > 0; --k)
        group &= group - 1;
    return letters.cells[std::countr_zero(group)];
}

// The tables as the tours left them: entry 0 the computer's cell, entry j the j-th letter of
// the last rectangle visited holding at least j letters, later entries untouched; and every
// letter unvisited again.
void leaveTourTables(
    const Match& match, TourTables& tables, const FreeLetters& letters, const RectangleBest& best)
{
    if (!best.found)
        return;
    tables.tourCells[0] = {match.mover().row, match.mover().col};
    int latest = -1;
    std::uint32_t group = 0;
    for (int j = kLetters - 1; j >= 1; --j) {
        if (best.lastVisitOfSize[j] > latest) {
            latest = best.lastVisitOfSize[j];
            group = best.lastGroupOfSize[j];
        }
        if (latest >= 0)
            tables.tourCells[j] = letterOfGroup(letters, group, j - 1);
    }
    tables.tourFree.fill(1);
}

} // namespace

TourTables::TourTables()
{
    tourCells.fill({100, 100});
    tourFree.fill(1);
}

RectangleBest tourRuleSearch(const Match& match, TourTables& tables)
{
    const FreeLetters letters = listFreeLetters(match);
    TourScore score(letters, {match.mover().row, match.mover().col});
    const RectangleBest best = rectangleSearch(match, kLargestSide, kScoreCeiling, score);
    leaveTourTables(match, tables, letters, best);
    return best;
}

char tourRule(const Match& match, TourTables& tables)
{
    const RectangleBest best = tourRuleSearch(match, tables);
    return letterAt(match, best.firstStep);
}

} // namespace travolinde
