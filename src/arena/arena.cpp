#include "arena/arena.h"

#include "ai/nearest_letter.h"
#include "engine/play_match.h"
#include "engine/random_letter_player.h"
#include "engine/result.h"
#include "levels/level_table.h"
#include "levels/maestro_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace travolinde::arena {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A player timed by a clock: every answer adds its time to `seconds`, and to `each` when given.
class TimedPlayer final : public Player {
public:
    TimedPlayer(Player& inner, double& seconds, std::vector<double>* each)
        : inner_(inner)
        , seconds_(seconds)
        , each_(each)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        const auto start = Clock::now();
        const Answer answer = inner_.choose(match, side, opening, observer);
        const double spent = secondsSince(start);
        seconds_ += spent;
        if (each_)
            each_->push_back(spent);
        return answer;
    }

private:
    Player& inner_;
    double& seconds_;
    std::vector<double>* each_;
};

// A random start letter, then always the free letter nearest its own cell.
struct NearestOpponent final : Player {
    Random& random;
    explicit NearestOpponent(Random& r)
        : random(r)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver&) override
    {
        if (opening)
            return Answer::take(randomFreeLetter(match, random));
        const SideRecord& own = match.side(side);
        return Answer::take(letterAt(match, *nearestAvailableLetter(match, {own.row, own.col})));
    }
};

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
    return splitMix64(splitMix64(splitMix64(runSeed) ^ static_cast<std::uint64_t>(index))
        + static_cast<std::uint64_t>(stream));
}

std::unique_ptr<Player> makeOpponent(
    const Opponent& opponent, Random& random, const PlayerOptions& options)
{
    switch (opponent.kind) {
    case Opponent::Kind::Random:
        return std::make_unique<RandomLetterPlayer>(random);
    case Opponent::Kind::Nearest:
        return std::make_unique<NearestOpponent>(random);
    case Opponent::Kind::Level:
        break;
    }
    return makePlayer(*findLevel(opponent.level), random, options);
}

std::optional<int> playMatch(
    Match& match, const MatchPlayers& players, MatchGenerators& generators, MoveClock& clock)
{
    match = dealMatch(generators.board, players.level, players.opener);

    // Fresh players for every match, their working memory in its starting state.
    const auto computer
        = makePlayer(*findLevel(players.level), generators.computer, players.options);
    const auto opponent = makeOpponent(players.opponent, generators.opponent, players.options);
    double computerSeconds = 0.0;
    TimedPlayer timedComputer(*computer, computerSeconds, &clock.computerMoves);
    TimedPlayer timedOpponent(*opponent, clock.opponentSeconds, nullptr);
    travolinde::playMatch(match, timedOpponent, timedComputer);
    if (const auto* maestro = dynamic_cast<const MaestroPlayer*>(computer.get()))
        return maestro->firstProvenMargin();
    return std::nullopt;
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

namespace {

// FNV-1a over the events of the signature's matches.
struct Digest final : MatchObserver {
    std::uint64_t value = 14695981039346656037ULL;
    void add(std::uint64_t byte) { value = (value ^ (byte & 0xff)) * 1099511628211ULL; }
    void letterTaken(const Match&, Side side, char letter) override
    {
        add(static_cast<std::uint64_t>(side));
        add(static_cast<unsigned char>(letter));
    }
};

} // namespace

std::uint64_t behaviourSignature()
{
    constexpr std::uint64_t kSeed = 20240613;
    constexpr int kMatches = 2;
    Digest digest;
    Match match;
    int index = 0;
    // Levels 1 to 7 only: the value holds the classic levels still, whatever joins above them.
    for (const Level& level : levelsUpTo(kUsualTopLevel))
        for (Side opener : {Side::Player, Side::Computer})
            for (const Opponent opponent : {Opponent {Opponent::Kind::Nearest, 0},
                     Opponent {Opponent::Kind::Level, level.number % 7 + 1}})
                for (int k = 0; k < kMatches; ++k, ++index) {
                    SeededRandom board(matchSeed(kSeed, index, 0));
                    SeededRandom computerRandom(matchSeed(kSeed, index, 1));
                    SeededRandom opponentRandom(matchSeed(kSeed, index, 2));
                    match = dealMatch(board, level.number, opener);
                    const auto computer = makePlayer(level, computerRandom);
                    const auto player = makeOpponent(opponent, opponentRandom);
                    travolinde::playMatch(match, *player, *computer, digest);
                    for (const SideRecord& side : match.sides)
                        for (int shift = 0; shift < 32; shift += 8)
                            digest.add(static_cast<std::uint64_t>(side.total) >> shift);
                }
    return digest.value;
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

    Match match;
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
            players.options = options.players;
            players.opener = options.opener == Opener::Player ? Side::Player
                : options.opener == Opener::Computer          ? Side::Computer
                : k % 2 == 0                                  ? Side::Player
                                                              : Side::Computer;

            clock.computerMoves.clear();
            clock.opponentSeconds = 0.0;
            const std::optional<int> provenMargin = playMatch(match, players, generators, clock);

            for (double seconds : clock.computerMoves) {
                times.add(seconds);
                report.moveSeconds += seconds;
            }
            report.moveSeconds += clock.opponentSeconds;

            ++pairing.matches;
            const Result result = matchResult(match);
            if (players.opener == Side::Computer) {
                ++pairing.opened;
                if (result == Result::ComputerWins)
                    ++pairing.openedWins;
            }
            if (pairing.level == kMaestroLevel && result != Result::ComputerWins)
                pairing.unwon.push_back({k, players.opener, match.computer().total,
                    match.player().total, provenMargin});
            switch (result) {
            case Result::ComputerWins:
                ++pairing.wins;
                break;
            case Result::Draw:
                ++pairing.draws;
                break;
            case Result::PlayerWins:
                ++pairing.losses;
                break;
            }
            pairing.computerSum += match.computer().total;
            pairing.computerSquares
                += static_cast<std::int64_t>(match.computer().total) * match.computer().total;
            pairing.playerSum += match.player().total;
            pairing.playerSquares
                += static_cast<std::int64_t>(match.player().total) * match.player().total;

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
