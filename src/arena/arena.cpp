#include "arena/arena.h"

#include "ai/computer_player.h"
#include "ai/nearest_letter.h"
#include "board/game_screen.h"
#include "engine/next_move.h"
#include "engine/take_letter.h"
#include "platform/console.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <istream>
#include <ostream>

namespace travolinde::arena {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The last letter of a path, or ' ' when it holds none yet.
char lastLetter(const std::array<char, kPathLength>& path)
{
    for (int i = kPathLength - 1; i >= 0; --i)
        if (letterIndex(path[i]) >= 0)
            return path[i];
    return ' ';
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

// The times are binned from 10 ns upward, each bin half a per cent wider than the one
// before; 4800 bins reach past a minute.
constexpr double kFirstBin = 1e-8;
constexpr double kBinGrowth = 1.005;
constexpr int kBins = 4800;

double sampleSpread(std::int64_t sum, std::int64_t squares, int n)
{
    if (n < 2)
        return 0.0;
    const double mean = static_cast<double>(sum) / n;
    const double variance
        = (static_cast<double>(squares) - mean * static_cast<double>(sum)) / (n - 1);
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}

} // namespace

std::string opponentName(const Opponent& opponent)
{
    switch (opponent.kind) {
    case Opponent::Kind::Random:
        return "random";
    case Opponent::Kind::Nearest:
        return "nearest";
    case Opponent::Kind::Level:
        break;
    }
    return "level:" + std::to_string(opponent.level);
}

int SeededRandom::below(int bound)
{
    return uniformBelow(engine, bound);
}

std::uint64_t matchSeed(std::uint64_t runSeed, int index, int stream)
{
    return splitMix(splitMix(splitMix(runSeed) ^ static_cast<std::uint64_t>(index))
        + static_cast<std::uint64_t>(stream));
}

void mirrorMatch(const Match& match, Match& view)
{
    view.board = match.board;
    view.letterRow = match.letterRow;
    view.letterCol = match.letterCol;
    view.upperLetters = match.upperLetters;
    view.lowerLetters = match.lowerLetters;
    view.available = match.available;
    view.turn = match.turn;
    view.starter = match.starter == 1 ? 0 : 1;

    view.computerStarted = match.playerStarted;
    view.playerStarted = match.computerStarted;
    view.computerMoved = match.playerMoved;
    view.playerMoved = match.computerMoved;
    view.computerPath = match.playerPath;
    view.playerPath = match.computerPath;
    view.computerTotal = match.playerTotal;
    view.playerTotal = match.computerTotal;
    view.computerRow = match.playerRow;
    view.computerCol = match.playerCol;
    view.playerRow = match.computerRow;
    view.playerCol = match.computerCol;
    // Between two moves the computer's letter is the last one it took.
    view.computerLetter = lastLetter(match.playerPath);
}

char opponentLetter(const Match& match, Match& view, const Opponent& opponent, bool opening,
    Random& random, Console& console)
{
    switch (opponent.kind) {
    case Opponent::Kind::Random:
        return randomFreeLetter(match, random);
    case Opponent::Kind::Nearest:
        if (opening)
            return randomFreeLetter(match, random);
        return letterAt(match, *nearestAvailableLetter(match, {match.playerRow, match.playerCol}));
    case Opponent::Kind::Level:
        break;
    }
    mirrorMatch(match, view);
    view.level = opponent.level;
    if (opening)
        chooseOpening(view, console, random);
    else
        chooseMove(view, console, random);
    return view.computerLetter;
}

void playMatch(Match& match, Match& view, const MatchPlayers& players, MatchGenerators& generators,
    Console& console, MoveClock& clock)
{
    initMatch(match, generators.board);
    match.level = players.level;
    match.starter = players.starter;
    placeLetters(match, generators.board);
    locateLetters(match);
    if (players.opponent.kind == Opponent::Kind::Level) {
        // A fresh match of the opponent's own, its scratch tables in their starting state.
        view = match;
    }

    for (;;) {
        // Where the game draws its screen, which lowers the used letters for good.
        lowerUsedLetters(match);
        const NextMove next = nextMove(match);
        if (next.ended)
            return;
        if (next.side == Side::Computer) {
            const auto start = Clock::now();
            if (next.opening)
                chooseOpening(match, console, generators.computer);
            else
                chooseMove(match, console, generators.computer);
            clock.computerMoves.push_back(secondsSince(start));
            takeLetter(match, Side::Computer, match.computerLetter);
        } else {
            const auto start = Clock::now();
            const char letter = opponentLetter(
                match, view, players.opponent, next.opening, generators.opponent, console);
            clock.opponentSeconds += secondsSince(start);
            takeLetter(match, Side::Player, letter);
        }
    }
}

MoveTimes::MoveTimes()
    : bins(kBins, 0)
{
}

void MoveTimes::add(double seconds)
{
    int bin = 0;
    if (seconds > kFirstBin)
        bin = std::min(
            kBins - 1, static_cast<int>(std::log(seconds / kFirstBin) / std::log(kBinGrowth)));
    ++bins[bin];
    ++count;
    maximum = std::max(maximum, seconds);
}

double MoveTimes::quantile(double q) const
{
    if (count == 0)
        return 0.0;
    // The smallest time that at least a share q of the moves do not exceed.
    const auto rank = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(q * static_cast<double>(count))));
    std::int64_t seen = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        seen += bins[bin];
        if (seen >= rank) {
            // The middle of the bin, never beyond the longest move.
            const double middle = kFirstBin * std::pow(kBinGrowth, bin + 0.5);
            return std::min(middle, maximum);
        }
    }
    return maximum;
}

double PairingResult::computerMean() const
{
    return matches > 0 ? static_cast<double>(computerSum) / matches : 0.0;
}

double PairingResult::computerSpread() const
{
    return sampleSpread(computerSum, computerSquares, matches);
}

double PairingResult::playerMean() const
{
    return matches > 0 ? static_cast<double>(playerSum) / matches : 0.0;
}

double PairingResult::playerSpread() const
{
    return sampleSpread(playerSum, playerSquares, matches);
}

ArenaReport runArena(const ArenaOptions& options, const ArenaHooks& hooks)
{
    const auto runStart = Clock::now();
    ArenaReport report;
    for (int level : options.levels)
        for (const Opponent& opponent : options.opponents) {
            PairingResult pairing;
            pairing.level = level;
            pairing.opponent = opponent;
            report.pairings.push_back(pairing);
        }

    // Level 7 writes a waiting message; with no screen it goes nowhere.
    std::istream nothingIn(nullptr);
    std::ostream nothingOut(nullptr);
    Console console {&nothingIn, &nothingOut, false, false};

    Match match;
    Match view;
    MoveClock clock;
    clock.computerMoves.reserve(16);
    const long long total = static_cast<long long>(report.pairings.size()) * options.matches;
    long long done = 0;
    for (std::size_t p = 0; p < report.pairings.size(); ++p) {
        PairingResult& pairing = report.pairings[p];
        MoveTimes& times = report.computerTimes[pairing.level];
        for (int k = 0; k < options.matches; ++k) {
            SeededRandom board(matchSeed(options.seed, k, 0));
            SeededRandom computer(matchSeed(options.seed, k, 1));
            SeededRandom opponent(matchSeed(options.seed, k, 2));
            MatchGenerators generators {board, computer, opponent};
            MatchPlayers players;
            players.level = pairing.level;
            players.opponent = pairing.opponent;
            players.starter = options.opener == Opener::Player ? 1
                : options.opener == Opener::Computer           ? 0
                                                               : (k % 2 == 0 ? 1 : 0);

            clock.computerMoves.clear();
            clock.opponentSeconds = 0.0;
            playMatch(match, view, players, generators, console, clock);

            for (double seconds : clock.computerMoves) {
                times.add(seconds);
                report.moveSeconds += seconds;
            }
            report.moveSeconds += clock.opponentSeconds;

            ++pairing.matches;
            if (match.computerTotal < match.playerTotal)
                ++pairing.wins;
            else if (match.computerTotal == match.playerTotal)
                ++pairing.draws;
            else
                ++pairing.losses;
            pairing.computerSum += match.computerTotal;
            pairing.computerSquares
                += static_cast<std::int64_t>(match.computerTotal) * match.computerTotal;
            pairing.playerSum += match.playerTotal;
            pairing.playerSquares
                += static_cast<std::int64_t>(match.playerTotal) * match.playerTotal;

            if (hooks.matchEnded)
                hooks.matchEnded(p, match);
            ++done;
            if (hooks.progress)
                hooks.progress(done, total);
        }
    }
    report.runSeconds = secondsSince(runStart);
    return report;
}

} // namespace travolinde::arena
