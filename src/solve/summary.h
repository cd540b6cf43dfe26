// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table of the game under perfect play, read from the lines of solved boards.

#include "engine/match.h"

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace travolinde::solve {

// How far one rule's start letter falls short of the best, over the solved boards.
struct RuleLoss {
    std::string name;
    int boards = 0;
    int best = 0; // boards where its letter keeps the opener's margin
    long long metres = 0; // the margins given away, summed
    int worst = 0;
    double mean() const { return boards > 0 ? static_cast<double>(metres) / boards : 0.0; }
};

// A start-letter rule chosen on the first two thirds of the solved whole boards (by seed and
// number), the one that gave away least there, then judged on the last third beside MAESTRO's
// own letter, as one judges a choice on boards it was not made on.
struct HeldOut {
    int chosenOn = 0, judgedOn = 0; // boards
    std::string rule;
    double ruleChosen = 0.0, ruleJudged = 0.0; // mean metres given away
    bool maestro = false; // MAESTRO beside it
    double maestroChosen = 0.0, maestroJudged = 0.0;
};

struct Summary {
    int boards = 0; // solved, each board once
    int unsolved = 0; // boards with only an unsolved line
    int wins = 0, draws = 0, losses = 0; // for the opener
    double mean = 0.0, median = 0.0, spread = 0.0; // of the opener's margin
    int lowest = 0, highest = 0;
    std::map<int, int> margins; // margin -> boards
    std::vector<RuleLoss> rules; // whole boards only
    // Solved boards cut down with --letters, which no rule applies to, and their letters.
    int cutBoards = 0;
    int cutLetters = 0;
    // Absent with fewer than 3 whole boards where every rule's letter has an exact value.
    std::optional<HeldOut> heldOut;
    std::vector<std::string> complaints; // "riga N: why"
};

struct SummaryOptions {
    // MAESTRO's own start letter: a second of search a board, as it plays.
    bool maestro = true;
};

// Reads an output file of travolinde-solve (or several joined). A board met twice counts
// once, its solved line first, one with every value before one with the best; lines that
// cannot be read are named in `complaints`. A rule whose letter has no exact value on a
// board (a line of the best values, changed by hand) leaves that board out of its row.
// MAESTRO's letter is the one the line names, else maestroLetter's.
Summary summarise(std::istream& in, const SummaryOptions& options = {});

// The start-letter rules, named as in the tables: the letter with the nearest neighbour, the
// centre of the letters (level 2), the corner of the fullest quarter (level 3), the frame of
// the densest rectangle (levels 4 to 7). `rule` is one of those names; the letter's index.
int ruleLetter(const std::string& rule, const Match& match);
const std::vector<std::string>& ruleNames();

// MAESTRO's start letter when it opens the match, after about a second of its search: one
// thread and a budget of nodes in place of the clock, so the same letter everywhere.
int maestroLetter(const Match& board);

std::string summaryText(const Summary& summary);
std::string summaryCsv(const Summary& summary);

} // namespace travolinde::solve
