#include "board/match.h"

#include "platform/random.h"

#include <utility>

namespace travolinde {

namespace {

constexpr std::array<int, kLetters> kAllOnes
    = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

std::array<BorderCell, kBorderCells> frameOrder()
{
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
    std::array<char, kLetters> free {};
    int count = 0;
    for (int i = 0; i < kLetters; ++i)
        if (match.available[i] == 1)
            free[count++] = match.upperLetters[i];
    return free[random.below(count)];
}

Match mirroredMatch(const Match& match)
{
    Match view = match;
    std::swap(view.sides[0], view.sides[1]);
    view.starter = match.starter == 1 ? 0 : 1;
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

void initMatch(Match& match, Random& random)
{
    for (int i = 0; i < kLetters; ++i) {
        match.upperLetters[i] = static_cast<char>('A' + i);
        match.lowerLetters[i] = static_cast<char>('a' + i);
    }
    match.available = kAllOnes;

    for (SideRecord& record : match.sides) {
        record = SideRecord {};
        record.path.fill(' ');
    }
    for (auto& row : match.board)
        row.fill(' ');

    random.reseed();

    match.turn = 0;
}

void placeLetters(Match& match, Random& random)
{
    for (int i = 0; i < kLetters; ++i) {
        for (;;) {
            int row = random.below(kRows);
            int col = random.below(kCols);
            if (match.board[row][col] == ' ') {
                match.board[row][col] = match.upperLetters[i];
                break;
            }
        }
    }
}

void locateLetters(Match& match)
{
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (match.board[r][c] == ' ')
                continue;
            for (int i = 0; i < kLetters; ++i)
                if (match.board[r][c] == match.upperLetters[i]) {
                    match.letterRow[i] = r;
                    match.letterCol[i] = c;
                }
        }
}

int letterIndex(char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

bool isCandidate(const Match& match, int row, int col)
{
    const int i = letterIndex(match.board[row][col]);
    return i >= 0 && match.available[i] == 1;
}

} // namespace travolinde
