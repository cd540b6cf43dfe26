// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arena: whole matches between a computer level and an opponent on the player's side,
// played with no screen by the engine, with the game's own turn order, rules and scoring.

#include "arena/opponents.h"
#include "arena/statistics.h"
#include "arena/timing.h"
#include "engine/player.h"
#include "levels/level_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace travolinde::arena {

enum class Opener { Player, Computer, Alternate };

struct ArenaOptions {
    // MAESTRO's threads: with one it names the same letter in the same position.
    PlayerOptions players {1};
    std::vector<int> levels; // the computer's levels, in the order played
    std::vector<Opponent> opponents; // each level meets each of these
    // The opponents are levels, more than one: the tables add the computer's win rates with
    // a column for each.
    bool levelOpponents = false;
    int matches = 100; // per pairing
    Opener opener = Opener::Alternate;
    ThinkTime think; // the opponent's, over each letter
    std::uint64_t seed = 1;
    bool csv = false;
};

struct ArenaReport {
    std::vector<PairingResult> pairings;
    std::array<LevelTimes, kMaestroLevel + 1> computerTimes; // by the computer's level
    double runSeconds = 0.0;
    double moveSeconds = 0.0; // both sides' choosing
};

// What a run shows while it plays: every match through the engine's observer, told first
// which pairing it belongs to.
struct ArenaObserver : MatchObserver {
    virtual void pairingStarts(const PairingResult&) { }
};

// Passes every event of a match on, keeping the computer's first proven margin and, when
// that proof came by its letter of turn 1 (or its start letter), the time of that letter.
struct ProofWatch final : MatchObserver {
    MatchObserver& outer;
    const TimedPlayer& computer;
    std::optional<int> provenMargin;
    bool turnOneProven = false; // the first proof came by the computer's letter of turn 1
    std::optional<double> turnOneProof;
    ProofWatch(MatchObserver& o, const TimedPlayer& c)
        : outer(o)
        , computer(c)
    {
    }
    void beforeMove(const Match& match) override { outer.beforeMove(match); }
    void letterTaken(const Match& match, Side side, int letter) override;
    void thinking(const Match& match, Side side) override { outer.thinking(match, side); }
    void stillThinking(const Match& match, Side side) override { outer.stillThinking(match, side); }
    void valueProven(const Match& match, Side side, int margin) override;
    void matchEnded(const Match& match, MatchEnd end) override { outer.matchEnded(match, end); }
};

// Who opens match `index` of a pairing.
Side openerOf(Opener opener, int index);

// Plays every pairing of the options: for each level, each opponent, `matches` matches.
ArenaReport runArena(const ArenaOptions& options, ArenaObserver& observer);
ArenaReport runArena(const ArenaOptions& options);

} // namespace travolinde::arena
