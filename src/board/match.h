#pragma once

#include <array>
#include <cstdint>

namespace travolinde {

struct Random;

constexpr int kRows = 25;
constexpr int kCols = 40;
constexpr int kLetters = 26;
constexpr int kPathLength = 13; // a start letter and one letter for each of the twelve turns
constexpr int kBorderCells = 130;

// A cell of the board: rows 0..24 top to bottom, columns 0..39 left to right. Reference
// points such as a centre may lie outside the board.
struct Cell {
    int row = 0;
    int col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell of the outermost ring, in the fixed order of the frame search.
using BorderCell = Cell;

// The ring's cells in that order: the top row left to right, the right column top to
// bottom, the bottom row left to right, the left column top to bottom (corners twice).
const std::array<BorderCell, kBorderCells>& borderCells();

// What the deal fixes for a whole match: the 26 letters' cells. Play never changes it; a
// letter stays upper case on the board and `available` alone says whether it is used.
struct Deal {
    // ' ' for an empty cell, else the letter in upper case.
    std::array<std::array<char, kCols>, kRows> board {};
    std::array<int, kLetters> letterRow {};
    std::array<int, kLetters> letterCol {};
};

struct LetterTable {
    std::array<char, kLetters> upperLetters {};
    std::array<char, kLetters> lowerLetters {};
    // True while letter i is free, false once either side has taken it.
    std::array<bool, kLetters> available {};
};

// The two sides of a match, also the index of their records.
enum class Side { Player = 0, Computer = 1 };

constexpr Side otherSide(Side side)
{
    return side == Side::Player ? Side::Computer : Side::Player;
}

// What play has given one side so far.
struct SidePlay {
    std::array<char, kPathLength> path {};
    int total = 0;
    int row = 0;
    int col = 0;
    bool started = false; // its start letter is taken
    bool moved = false; // it has taken its letter of the current turn
};

// A match: the deal and what play changes. Only the engine's rules change
// it once dealt (see engine/rules.h).
struct Match : Deal, LetterTable {
    // 0 while the start letters are chosen, then the turn whose letters are being taken, 1 to
    // 12; 13 once the match is over.
    int turn = 0;
    std::array<SidePlay, 2> sides {};

    // The computer's level, 1..8, and the side that chooses its start letter first and moves
    // first in every turn.
    int level = 1;
    Side opener = Side::Player;

    SidePlay& side(Side s) { return sides[static_cast<int>(s)]; }
    const SidePlay& side(Side s) const { return sides[static_cast<int>(s)]; }
    SidePlay& player() { return side(Side::Player); }
    const SidePlay& player() const { return side(Side::Player); }
    SidePlay& computer() { return side(Side::Computer); }
    const SidePlay& computer() const { return side(Side::Computer); }
};

// The match as the player's side sees it: the two sides' records change places and so does
// who opened, so a rule written for the computer plays the player's side.
Match mirroredMatch(const Match& match);

// The last letter a side has taken, or ' ' before its start letter.
char lastLetter(const Match& match, Side side);

// A match of `level` opened by `opener` with every field in its starting state and no letter
// on the board yet.
Match emptyMatch(int level, Side opener);

// A match of `level` opened by `opener` with letter i on cells[i], which must be distinct
// cells of the board.
Match matchOn(const std::array<Cell, kLetters>& cells, int level, Side opener);

// A new match of `level` opened by `opener`: the 26 letters scattered on the empty board, A
// first, each a row then a column drawn from `random`, drawn again on a collision.
Match dealMatch(Random& random, int level, Side opener);

// A free letter drawn with one number below the count of free letters, in letter order.
char randomFreeLetter(const Match& match, Random& random);

// Index 0..25 of an upper-case letter, or -1 for any other character.
int letterIndex(char c);

// A cell holding a letter that neither side has taken.
bool isCandidate(const Match& match, int row, int col);

// The cell of letter i.
inline Cell letterCell(const Match& match, int i)
{
    return {match.letterRow[i], match.letterCol[i]};
}

// Every letter's cell, A first: the deal as matchOn takes it.
std::array<Cell, kLetters> letterCells(const Match& match);

} // namespace travolinde
