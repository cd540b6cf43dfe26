#pragma once

#include <array>
#include <string>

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

struct Board {
    // ' ' for an empty cell, else the letter: upper case while free, lower case once used
    // and the screen has been redrawn.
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

// The one record of a match, re-initialised for every new match and never re-created.
struct Match : Board, LetterTable {
    int turn = 0;
    int playerStarted = 0;
    int computerStarted = 0;
    int playerMoved = 0;
    int computerMoved = 0;
    std::array<char, kPathLength> playerPath {};
    std::array<char, kPathLength> computerPath {};
    int playerTotal = 0;
    int computerTotal = 0;
    int playerRow = 0;
    int playerCol = 0;
    int computerRow = 0;
    int computerCol = 0;
    char computerLetter = ' ';

    // Menu choices: 1..7, and 1 when the player opens, 0 when the computer does.
    int level = 1;
    int starter = 1;

    // The answers typed at the menu, the who-starts dialog, the replay question and the
    // move prompt.
    std::string menuAnswer;
    std::string starterAnswer;
    std::string replayAnswer;
    std::string moveAnswer;

    // Scratch tables of the computer player.
    std::array<BorderCell, kBorderCells> borderCells {};
    std::array<Cell, kLetters> tourCells {};
    std::array<int, kLetters> tourFree {};
    std::array<char, kLetters> letterPool {};
    int poolSize = 0;
    std::array<int, 10> trialCounts {};
    std::array<char, 6> candidatePath {};
};

// Puts every field into its starting state and reseeds the generator; `level` and
// `starter` keep their values.
void initMatch(Match& match, Random& random);

// Scatters the 26 letters on the empty board, A first: a row, then a column, drawn again
// on a collision.
void placeLetters(Match& match, Random& random);

// Fills letterRow and letterCol from the board.
void locateLetters(Match& match);

// Index 0..25 of an upper-case letter, or -1 for any other character.
int letterIndex(char c);

// A cell holding an upper-case letter that neither side has taken.
bool isCandidate(const Match& match, int row, int col);

// The cell of letter i.
inline Cell letterCell(const Match& match, int i)
{
    return {match.letterRow[i], match.letterCol[i]};
}

} // namespace travolinde
