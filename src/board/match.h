#pragma once

#include <array>
#include <cstdint>

namespace travolinde {

struct Random;

constexpr int kRows = 25;
constexpr int kCols = 40;
constexpr int kLetters = 26;
constexpr int kPathLength = 15;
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
    // 1 while letter i is free, 0 once either side has taken it.
    std::array<int, kLetters> available {};
};

// The two sides of a match, also the index of their records.
enum class Side { Player = 0, Computer = 1 };

constexpr Side otherSide(Side side)
{
    return side == Side::Player ? Side::Computer : Side::Player;
}

// What play has given one side so far.
struct SideRecord {
    std::array<char, kPathLength> path {};
    int total = 0;
    int row = 0;
    int col = 0;
    int started = 0; // 1 once its start letter is taken
    int moved = 0; // 1 once it has taken its letter of the current turn
};

// The one record of a match: the deal and what play changes.
struct Match : Deal, LetterTable {
    int turn = 0;
    std::array<SideRecord, 2> sides {};

    // The computer's level, 1..8, and 1 when the player opens, 0 when the computer does.
    int level = 1;
    int starter = 1;

    SideRecord& side(Side s) { return sides[static_cast<int>(s)]; }
    const SideRecord& side(Side s) const { return sides[static_cast<int>(s)]; }
    SideRecord& player() { return side(Side::Player); }
    const SideRecord& player() const { return side(Side::Player); }
    SideRecord& computer() { return side(Side::Computer); }
    const SideRecord& computer() const { return side(Side::Computer); }
};

// The match as the player's side sees it: the two sides' records change places and so does
// who opened, so a rule written for the computer plays the player's side.
Match mirroredMatch(const Match& match);

// The last letter a side has taken, or ' ' before its start letter.
char lastLetter(const Match& match, Side side);

// Puts every field into its starting state and reseeds the generator; `level` and
// `starter` keep their values.
void initMatch(Match& match, Random& random);

// Scatters the 26 letters on the empty board, A first: a row, then a column, drawn again
// on a collision.
void placeLetters(Match& match, Random& random);

// Fills letterRow and letterCol from the board.
void locateLetters(Match& match);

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

} // namespace travolinde
