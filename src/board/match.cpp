/*
 * Builds matches, either dealt at random or from given cells, and answers small questions about
 * them. Both builders start from emptyMatch, then write each letter twice, on the board and in
 * letterRow and letterCol, and the two must agree. The path and candidate lookups rely on
 * letterIndex rejecting spaces and lower case.
 */
#include "board/match.h"

#include "platform/random.h"

#include <utility>

namespace travolinde {

namespace {

std::array<BorderCell, kBorderCells> frameOrder()
{
    // Indices 0..39 take the top row, 40..64 the right column, 65..104 the bottom row and 105..129
    // the left column, which fills kBorderCells exactly; a change of board size must change that
    // constant too.
    std::array<BorderCell, kBorderCells> cells {};
    int k = 0;
    for (int c = 0; c < kCols; ++c)
        cells[k++] = {0, c};
    for (int r = 0; r < kRows; ++r)
        cells[k++] = {r, kCols - 1};
    for (int c = 0; c < kCols; ++c)
        cells[k++] = {kRows - 1, c};
    for (int r = 0; r < kRows; ++r)
        cells[k++] = {r, 0};
    return cells;
}

} // namespace

const std::array<BorderCell, kBorderCells>& borderCells()
{
    static const std::array<BorderCell, kBorderCells> cells = frameOrder();
    return cells;
}

char randomFreeLetter(const Match& match, Random& random)
{
    // Packs the free letters at the front, so with A and C used a draw of 1 gives D. At least one
    // letter must be free.
    std::array<char, kLetters> free {};
    int count = 0;
    for (int i = 0; i < kLetters; ++i)
        if (match.available[i])
            free[count++] = match.upperLetters[i];
    return free[random.below(count)];
}

Match mirroredMatch(const Match& match)
{
    Match view = match;
    std::swap(view.sides[0], view.sides[1]);
    view.opener = otherSide(match.opener);
    return view;
}

char lastLetter(const Match& match, Side side)
{
    const auto& path = match.side(side).path;
    for (int i = kPathLength - 1; i >= 0; --i)
        if (letterIndex(path[i]) >= 0)
            return path[i];
    return ' ';
}

Match emptyMatch(int level, Side opener)
{
    Match match;
    for (int i = 0; i < kLetters; ++i) {
        match.upperLetters[i] = static_cast<char>('A' + i);
        match.lowerLetters[i] = static_cast<char>('a' + i);
    }
    match.available.fill(true);
    for (SidePlay& record : match.sides)
        record.path.fill(' ');
    // dealMatch looks for ' ' cells; among the zero characters of a fresh Match it would find none
    // and loop forever.
    for (auto& row : match.board)
        row.fill(' ');
    match.level = level;
    match.opener = opener;
    return match;
}

Match matchOn(const std::array<Cell, kLetters>& cells, int level, Side opener)
{
    Match match = emptyMatch(level, opener);
    for (int i = 0; i < kLetters; ++i) {
        match.board[cells[i].row][cells[i].col] = match.upperLetters[i];
        match.letterRow[i] = cells[i].row;
        match.letterCol[i] = cells[i].col;
    }
    return match;
}

Match dealMatch(Random& random, int level, Side opener)
{
    Match match = emptyMatch(level, opener);
    for (int i = 0; i < kLetters; ++i) {
        for (;;) {
            // Row and column are drawn in separate statements, which fixes their order, so the
            // same random numbers give the same deal.
            const int row = random.below(kRows);
            const int col = random.below(kCols);
            if (match.board[row][col] == ' ') {
                match.board[row][col] = match.upperLetters[i];
                match.letterRow[i] = row;
                match.letterCol[i] = col;
                break;
            }
        }
    }
    return match;
}

std::array<Cell, kLetters> letterCells(const Match& match)
{
    std::array<Cell, kLetters> cells {};
    for (int i = 0; i < kLetters; ++i)
        cells[i] = letterCell(match, i);
    return cells;
}

int letterIndex(char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

bool isCandidate(const Match& match, int row, int col)
{
    const int i = letterIndex(match.board[row][col]);
    // The range test comes first, since -1 must not index available.
    return i >= 0 && match.available[i];
}

} // namespace travolinde
