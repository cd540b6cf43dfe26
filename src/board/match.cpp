#include "board/match.h"

#include "platform/random.h"

namespace travolinde {

namespace {

constexpr std::array<int, kLetters> kAllOnes
    = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<int, 10> kTrialCounts = {60500, 5000, 360, 50, 10, 30250, 2500, 180, 25, 5};

void fillBorderCells(Match& match)
{
    int k = 0;
    for (int c = 0; c < kCols; ++c)
        match.borderCells[k++] = {0, c};
    for (int r = 0; r < kRows; ++r)
        match.borderCells[k++] = {r, kCols - 1};
    for (int c = 0; c < kCols; ++c)
        match.borderCells[k++] = {kRows - 1, c};
    for (int r = 0; r < kRows; ++r)
        match.borderCells[k++] = {r, 0};
}

} // namespace

void initMatch(Match& match, Random& random)
{
    for (int i = 0; i < kLetters; ++i) {
        match.upperLetters[i] = static_cast<char>('A' + i);
        match.lowerLetters[i] = static_cast<char>('a' + i);
    }
    match.available = kAllOnes;
    match.tourFree = kAllOnes;

    match.trialCounts = kTrialCounts;
    match.letterPool = match.upperLetters;

    match.playerPath.fill(' ');
    match.computerPath.fill(' ');
    match.candidatePath.fill(' ');

    match.menuAnswer.clear();
    match.starterAnswer.clear();
    match.replayAnswer.clear();
    match.moveAnswer.clear();

    fillBorderCells(match);
    match.tourCells.fill({100, 100});

    for (auto& row : match.board)
        row.fill(' ');

    random.reseed();

    match.poolSize = kLetters;
    match.computerMoved = match.playerMoved = 0;
    match.computerStarted = match.playerStarted = 0;
    match.computerTotal = match.playerTotal = 0;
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
    int i = letterIndex(match.board[row][col]);
    return i >= 0 && match.available[i] == 1;
}

} // namespace travolinde
