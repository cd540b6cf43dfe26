#pragma once

// The arena: whole matches between a computer level and an opponent on the player's side,
// played with no screen through the game's own turn order, rules and scoring.

#include "board/match.h"
#include "engine/player.h"
#include "levels/level_table.h"
#include "platform/random.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace travolinde {

namespace arena {

// Who plays the player's side.
struct Opponent {
    enum class Kind { Random, Nearest, Level };
    Kind kind = Kind::Random;
    int level = 0; // 1 to 8 when kind is Level
    friend bool operator==(const Opponent&, const Opponent&) = default;
};

// "random", "nearest" or "level:N".
std::string opponentName(const Opponent& opponent);

enum class Opener { Player, Computer, Alternate };

struct ArenaOptions {
    // MAESTRO's threads: with one it names the same letter in the same position.
    PlayerOptions players {1};
    std::vector<int> levels; // the computer's levels, in the order played
    std::vector<Opponent> opponents; // each level meets each of these
    bool allLevelOpponents = false; // "level:all": the opponents are all eight levels
    int matches = 100; // per pairing
    Opener opener = Opener::Alternate;
    std::uint64_t seed = 1;
    bool csv = false;
};

// A generator that draws the same numbers for the same seed on every platform; the arena
// seeds each match itself.
struct SeededRandom final : Random {
    explicit SeededRandom(std::uint64_t seed = 0)
        : engine(seed)
    {
    }
    std::mt19937_64 engine;
    int below(int bound) override;
};

// The seed of one of the generators of match `index` of a run: the board (stream 0), the
// computer (1) and the opponent (2). Match k of every pairing gets the same board.
std::uint64_t matchSeed(std::uint64_t runSeed, int index, int stream);

// Who plays a match, and who opens it.
struct MatchPlayers {
    int level = 1;
    Opponent opponent;
    Side opener = Side::Player;
    PlayerOptions options {1};
};

struct MatchGenerators {
    Random& board;
    Random& computer;
    Random& opponent;
};

// Time spent choosing letters, in seconds.
struct MoveClock {
    std::vector<double> computerMoves; // each computer move, in order
    double opponentSeconds = 0.0;
};

// The player who plays `opponent` on the player's side, drawing from `random`.
std::unique_ptr<Player> makeOpponent(
    const Opponent& opponent, Random& random, const PlayerOptions& options = {1});

// One whole match with no screen. `match` is initialised, gets its letters from the board
// generator, and is played to its end by the engine between the level and the opponent.
// When the computer is MAESTRO, returns how the match stood for it by exact value at the
// first position it proved: the opponent's final total minus its own under best play.
std::optional<int> playMatch(
    Match& match, const MatchPlayers& players, MatchGenerators& generators, MoveClock& clock);

// Times of single moves, kept in narrow logarithmic bins so that a run of any length needs
// the same memory; the quantiles are good to half a per cent, the maximum is exact.
struct MoveTimes {
    MoveTimes();
    void add(double seconds);
    double quantile(double q) const; // seconds; 0 when empty
    std::int64_t count = 0;
    double maximum = 0.0;
    std::vector<std::int64_t> bins;
};

// A match that MAESTRO did not win, and what the solver knew of it.
struct UnwonMatch {
    int index = 0; // within its pairing, from 0
    Side opener = Side::Player;
    int computerTotal = 0;
    int playerTotal = 0;
    // The opponent's final total minus MAESTRO's under best play from MAESTRO's first proven
    // position; it never does worse than this, so a loss shows a negative value here.
    std::optional<int> provenMargin;
};

struct PairingResult {
    int level = 1;
    Opponent opponent;
    int matches = 0;
    int wins = 0; // for the computer
    int draws = 0;
    int losses = 0;
    int opened = 0; // matches the computer opened
    int openedWins = 0;
    std::vector<UnwonMatch> unwon; // MAESTRO's only
    std::int64_t computerSum = 0, computerSquares = 0;
    std::int64_t playerSum = 0, playerSquares = 0;
    double computerMean() const;
    double computerSpread() const; // standard deviation over the matches
    double playerMean() const;
    double playerSpread() const;
};

struct ArenaReport {
    std::vector<PairingResult> pairings;
    std::array<MoveTimes, 9> computerTimes; // by the computer's level, 1 to 8
    double runSeconds = 0.0;
    double moveSeconds = 0.0; // both sides' choosing
};

struct ArenaHooks {
    // After every match: matches done, matches in the whole run.
    std::function<void(long long done, long long total)> progress;
    // Every match at its end, with the index of its pairing in the report.
    std::function<void(std::size_t pairing, const Match& match)> matchEnded;
};

// The behaviour signature: a fixed set of seeded matches (every level, both openers, against
// the nearest-letter opponent and against the next level) folded into one number from every
// letter taken, by whom, and every final total. Any change to how any level plays changes it.
std::uint64_t behaviourSignature();

// Plays every pairing of the options: for each level, each opponent, `matches` matches.
ArenaReport runArena(const ArenaOptions& options, const ArenaHooks& hooks = {});

} // namespace arena
} // namespace travolinde
