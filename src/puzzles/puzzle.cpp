// SPDX-License-Identifier: GPL-3.0-or-later
#include "puzzles/puzzle.h"

#include "ai/computer_player.h"
#include "engine/replay.h"
#include "platform/seeds.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace travolinde::puzzles {

namespace {

// Squared distance in cells: exact in integers, so ties are ties.
int squaredDistance(const Position& p, int from, int to)
{
    const int dr = p.cells[from].row - p.cells[to].row;
    const int dc = p.cells[from].col - p.cells[to].col;
    return dr * dr + dc * dc;
}

// Letter a comes before letter b in the nearest-first order from `from`.
bool nearer(const Position& p, int from, int a, int b)
{
    // Equal distances are settled by the lower row, then the lower column. From row 5, column 5, a
    // letter at (4,5) comes before one at (5,4), both at distance 1. As long as no two letters
    // share a cell, no two compare equal, and the sorted order is the same with every library.
    const int da = squaredDistance(p, from, a);
    const int db = squaredDistance(p, from, b);
    if (da != db)
        return da < db;
    const Cell ca = p.cells[a];
    const Cell cb = p.cells[b];
    return ca.row != cb.row ? ca.row < cb.row : ca.col < cb.col;
}

// The value is seen from the side to move: the metres the other side still adds less the mover's
// own, under best play. The sign therefore flips with each letter, and an ended position is worth
// 0 without asking the solver.
int exactValue(solver::Solver& solver, const Position& position)
{
    if (position.ended())
        return 0;
    return solver.solve(position).value;
}

// Whether taking `letter` keeps `value`, the position's own: its leg and the other side's
// value after it leave the mover no less, by one null-window test of the child.
bool keepsValue(solver::Solver& solver, const Position& position, int value, int letter)
{
    // With a value of -10 and a leg of 4, the bar is 10 - 4 = 6. A child worth 6 gives the mover
    // -4 - 6 = -10, the value kept; a child worth 7 gives -11, one metre lost.
    const Position child = position.after(letter);
    const int bar = -value - position.cost(letter); // the child's value may be at most this
    if (child.ended())
        return 0 <= bar;
    // The test asks whether the child reaches bar + 1. Only a plain "no" means that the letter
    // keeps the value; this is all that is needed here, and the child's exact value is not worked
    // out.
    return solver.test(child, bar + 1).atLeast == false;
}

// The letter's exact loss against `value`.
int exactLoss(solver::Solver& solver, const Position& position, int value, int letter)
{
    // With a value of -10, a leg of 4 and a child worth 9, the loss is -10 + 4 + 9 = 3. A letter
    // that keeps the value gives 0.
    return value + position.cost(letter) + exactValue(solver, position.after(letter));
}

// Perfect play from the position: at each pick the nearest letter that keeps the value.
std::string perfectLine(solver::Solver& solver, Position position, int first)
{
    std::string line;
    // `first` is taken as given, so it must already be a letter that keeps the value; a negative
    // one makes the loop look for it. The caller's position is untouched, as the walk uses its own
    // copy.
    int letter = first;
    while (!position.ended()) {
        if (letter < 0) {
            const int value = exactValue(solver, position);
            for (const int candidate : nearestOrder(position))
                if (keepsValue(solver, position, value, candidate)) {
                    letter = candidate;
                    break;
                }
            // Some letter always keeps the value; a solver that says otherwise ends the line
            // rather than the program.
            if (letter < 0)
                break;
        }
        line += static_cast<char>('A' + letter);
        position = position.after(letter);
        // Forces a new search at the next pick, where the other side is to move and has a value of
        // its own.
        letter = -1;
    }
    return line;
}

struct Nobody final : MatchObserver { };

// How many of the plain move rules of the levels take a letter that loses here, and the
// metres they lose together.
std::pair<int, int> plainGrade(const Match& match, const Puzzle& puzzle)
{
    using Maker = std::unique_ptr<MoveRule> (*)();
    // Functions that make the rules, not rules themselves: each grading starts with fresh ones,
    // and no state passes from one puzzle to the next.
    static constexpr std::array<Maker, 5> kRules
        = {nearestMoves, centreMoves, rectangleMoves, tourMoves, combinedMoves};
    Nobody nobody;
    int losing = 0;
    int metres = 0;
    for (const Maker make : kRules) {
        // A fixed generator: the grade is the same on every machine.
        SeededRandom random(1);
        const auto rule = make();
        const char letter = rule->choose(match, random, nobody, match.position.mover);
        // Reads the puzzle's loss table, so the losses of all free letters must be filled in
        // before the grade is taken.
        const int loss = letterLoss(puzzle, letter - 'A');
        if (loss != 0)
            ++losing;
        metres += std::max(loss, 0);
    }
    // Losses of 0, 3, 0, 5 and 3 give grade 3 and 11 metres. A position where no rule goes wrong
    // still gets grade 1, with 0 metres.
    return {std::max(1, losing), metres};
}

// The letters the match took, in order, rebuilt from both paths.
std::string lettersTaken(const Match& match)
{
    std::string letters;
    const SidePlay& first = match.side(match.opener);
    const SidePlay& second = match.side(otherSide(match.opener));
    // The opener's letter goes first in each round: paths with the letters A, C and B, D give
    // "ABCD". Characters other than A to Z are skipped.
    for (std::size_t k = 0; k < first.path.size(); ++k) {
        if (first.path[k] >= 'A' && first.path[k] <= 'Z')
            letters += first.path[k];
        if (second.path[k] >= 'A' && second.path[k] <= 'Z')
            letters += second.path[k];
    }
    return letters;
}

Puzzle frame(const Match& match)
{
    Puzzle puzzle;
    puzzle.cells = match.position.cells;
    puzzle.opener = match.opener;
    puzzle.letters = lettersTaken(match);
    puzzle.position = match.position;
    puzzle.playerTotal = match.player().total;
    puzzle.computerTotal = match.computer().total;
    // -1 stands for a loss not known: complete() fills it in for the free letters, and it stays
    // for the taken ones. The value and the nearest letter are left to the caller.
    puzzle.loss.fill(-1);
    return puzzle;
}

// Fills the losses not known yet, the answers, the line and the grade.
void complete(const Match& match, Puzzle& puzzle, solver::Solver& solver)
{
    // `puzzle.value` must be set by now, since every loss is measured against it.
    const Position& p = puzzle.position;
    for (const int letter : nearestOrder(p)) {
        int& loss = puzzle.loss[static_cast<std::size_t>(letter)];
        // A loss found earlier is kept, which spares a second solve of the same letter.
        if (loss < 0)
            loss = exactLoss(solver, p, puzzle.value, letter);
    }
    puzzle.answers.clear();
    // The answers are listed alphabetically, while the line below starts with the nearest of them.
    for (int letter = 0; letter < kLetters; ++letter)
        if (puzzle.loss[static_cast<std::size_t>(letter)] == 0)
            puzzle.answers += static_cast<char>('A' + letter);
    int first = -1;
    for (const int letter : nearestOrder(p))
        if (puzzle.loss[static_cast<std::size_t>(letter)] == 0) {
            first = letter;
            break;
        }
    puzzle.line = perfectLine(solver, p, first);
    // The order matters: the grade reads the finished losses, and the rating needs both the grade
    // and the answers.
    std::tie(puzzle.grade, puzzle.plainLoss) = plainGrade(match, puzzle);
    puzzle.rating = puzzleRating(puzzle.grade, static_cast<int>(puzzle.answers.size()));
}

} // namespace

int nearestLetter(const Position& position)
{
    // Before the mover's first letter there is no place to measure from. -1 also comes back when
    // no letter is free, so callers rule out both cases before they turn the result into a
    // character.
    if (position.opening())
        return -1;
    int best = -1;
    for (int letter = 0; letter < kLetters; ++letter)
        if (position.isFree(letter)
            && (best < 0 || nearer(position, position.moverLast, letter, best)))
            best = letter;
    return best;
}

std::vector<int> nearestOrder(const Position& position)
{
    std::vector<int> order;
    for (int letter = 0; letter < kLetters; ++letter)
        if (position.isFree(letter))
            order.push_back(letter);
    // In an opening the letters stay in alphabetical order.
    if (!position.opening())
        std::sort(order.begin(), order.end(),
            [&](int a, int b) { return nearer(position, position.moverLast, a, b); });
    return order;
}

std::optional<Puzzle> instructivePuzzle(
    const Match& match, solver::Solver& solver, const PuzzleRules& rules)
{
    const Position& p = match.position;
    const int free = p.freeCount();
    // These tests cost next to nothing and come before the first call to the solver.
    if (free < rules.fewestFree || free > rules.mostFree || p.opening() || p.ended())
        return std::nullopt;
    Puzzle puzzle = frame(match);
    puzzle.value = exactValue(solver, p);
    const int nearest = nearestLetter(p);
    puzzle.nearest = static_cast<char>('A' + nearest);
    const int nearestLost = exactLoss(solver, p, puzzle.value, nearest);
    // The position teaches nothing unless the obvious letter, the nearest, costs at least
    // `nearestLoss`.
    if (nearestLost < rules.nearestLoss)
        return std::nullopt;
    puzzle.loss[static_cast<std::size_t>(nearest)] = nearestLost;
    // The answers, by one test each, before anything is solved exactly.
    int answers = 0;
    // Each letter that keeps the value is entered with loss 0, so complete() has only the losing
    // ones left to solve exactly. The search stops at the first answer too many: with
    // `mostAnswers` at 3, the fourth ends it.
    for (const int letter : nearestOrder(p)) {
        if (letter == nearest || !keepsValue(solver, p, puzzle.value, letter))
            continue;
        puzzle.loss[static_cast<std::size_t>(letter)] = 0;
        if (++answers > rules.mostAnswers)
            return std::nullopt;
    }
    complete(match, puzzle, solver);
    return puzzle;
}

// Takes any position with a letter to choose after the opening, with no demand on the nearest
// letter's loss or the number of answers. Nothing is known beforehand, so complete() solves every
// free letter.
std::optional<Puzzle> weighPosition(const Match& match, solver::Solver& solver)
{
    const Position& p = match.position;
    if (p.opening() || p.ended())
        return std::nullopt;
    Puzzle puzzle = frame(match);
    puzzle.value = exactValue(solver, p);
    puzzle.nearest = static_cast<char>('A' + nearestLetter(p));
    complete(match, puzzle, solver);
    return puzzle;
}

Match puzzleMatch(const Puzzle& puzzle)
{
    // The level passed is 1 for every puzzle, whichever levels played the match it came from.
    return replayLetters(puzzle.cells, 1, puzzle.opener, puzzle.letters);
}

int puzzleRating(int grade, int answers)
{
    // Grade 3 with two answers gives 1200 + 300 + 50 = 1550. The clamps hold the rating between
    // 1200 and 1900, and a fourth answer lowers it no further than the third.
    return 1200 + 150 * (std::clamp(grade, 1, 5) - 1) + 50 * (3 - std::clamp(answers, 1, 3));
}

namespace {

const char* sideName(Side side)
{
    return side == Side::Player ? "player" : "computer";
}

void appendString(std::string& json, const std::string& text)
{
    json += '"';
    for (const char c : text) {
        // Only the quote and the backslash are escaped, so the text must hold no control
        // characters.
        if (c == '"' || c == '\\')
            json += '\\';
        json += c;
    }
    json += '"';
}

} // namespace

std::string puzzleJson(const Puzzle& puzzle)
{
    std::string json = "{\"format\":1,\"kind\":\"puzzle\",\"cells\":[";
    for (std::size_t i = 0; i < puzzle.cells.size(); ++i) {
        if (i > 0)
            json += ',';
        json += '[' + std::to_string(puzzle.cells[i].row) + ','
            + std::to_string(puzzle.cells[i].col) + ']';
    }
    json += "],\"opener\":\"";
    json += sideName(puzzle.opener);
    json += "\",\"letters\":";
    appendString(json, puzzle.letters);
    json += ",\"mover\":\"";
    json += sideName(puzzle.position.mover);
    json += "\",\"free\":" + std::to_string(puzzle.position.freeCount());
    json += ",\"player_total\":" + std::to_string(puzzle.playerTotal);
    json += ",\"computer_total\":" + std::to_string(puzzle.computerTotal);
    json += ",\"value\":" + std::to_string(puzzle.value);
    json += ",\"nearest\":";
    appendString(json, std::string(1, puzzle.nearest));
    json += ",\"answers\":";
    appendString(json, puzzle.answers);
    json += ",\"losses\":[";
    for (std::size_t i = 0; i < puzzle.loss.size(); ++i) {
        if (i > 0)
            json += ',';
        // The entries stand in letter order, A first; a letter with no known loss, such as one
        // already taken, is written as null.
        json += puzzle.loss[i] < 0 ? std::string("null") : std::to_string(puzzle.loss[i]);
    }
    json += "],\"line\":";
    appendString(json, puzzle.line);
    json += ",\"grade\":" + std::to_string(puzzle.grade);
    json += ",\"plain_loss\":" + std::to_string(puzzle.plainLoss);
    json += ",\"rating\":" + std::to_string(puzzle.rating);
    json += ",\"source\":{\"kind\":";
    appendString(json, puzzle.source.kind);
    // A puzzle from a person's own match has no seed, board or pair of levels to name.
    if (puzzle.source.kind != "record") {
        json += ",\"seed\":" + std::to_string(puzzle.source.seed);
        json += ",\"board\":" + std::to_string(puzzle.source.board);
        json += ",\"player_level\":" + std::to_string(puzzle.source.playerLevel);
        json += ",\"computer_level\":" + std::to_string(puzzle.source.computerLevel);
    }
    if (!puzzle.source.date.empty()) {
        json += ",\"date\":";
        appendString(json, puzzle.source.date);
    }
    json += "}}";
    return json;
}

} // namespace travolinde::puzzles
