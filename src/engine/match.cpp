// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/match.h"

#include "platform/random.h"

namespace travolinde {

// Creates matches in their starting state and reads facts out of existing ones; no letter is
// played here. dealMatch builds on matchOn, and matchOn on emptyMatch, so a dealt match starts
// from the same blank state. The queries use two views of progress: the free letters in the
// position, and the paths, where a non-letter marks a place not yet filled.
char randomFreeLetter(const Match& match, Random& random)
{
    std::array<char, kLetters> free {};
    int count = 0;
    for (int i = 0; i < kLetters; ++i)
        if (match.isFree(i))
            free[count++] = upperLetter(i);
    return free[random.below(count)];
}

char lastLetter(const Match& match, Side side)
{
    const auto& path = match.side(side).path;
    for (int i = kPathLength - 1; i >= 0; --i)
        if (letterIndex(path[i]) >= 0)
            return path[i];
    return ' ';
}

std::string lettersInOrder(const Match& match)
{
    std::string letters;
    const auto& first = match.side(match.opener).path;
    const auto& second = match.side(otherSide(match.opener)).path;
    for (int turn = 0; turn < kPathLength; ++turn) {
        // Each path is tested just before its letter is added, because the opener can be one
        // letter ahead: A, C against B gives ABC.
        if (letterIndex(first[turn]) < 0)
            break;
        letters += first[turn];
        if (letterIndex(second[turn]) < 0)
            break;
        letters += second[turn];
    }
    return letters;
}

Match emptyMatch(int level, Side opener)
{
    Match match;
    match.position.freeMask = kAllLetters;
    match.position.mover = opener;
    for (SidePlay& play : match.sides)
        play.path.fill(' ');
    for (auto& row : match.board)
        row.fill(' ');
    match.level = level;
    match.opener = opener;
    return match;
}

Match matchOn(const LetterCells& cells, int level, Side opener)
{
    Match match = emptyMatch(level, opener);
    match.position.cells = cells;
    // The grid is derived from the same cells, so isCandidate and letterCell agree on where a
    // letter lies.
    match.board = boardOf(cells);
    return match;
}

Match dealMatch(Random& random, int level, Side opener)
{
    return matchOn(dealCells(random), level, opener);
}

bool isCandidate(const Match& match, int row, int col)
{
    const int i = letterIndex(match.board[row][col]);
    return i >= 0 && match.isFree(i);
}

} // namespace travolinde
