// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a pairing of the arena adds up over its matches.

#include "arena/opponents.h"
#include "arena/timing.h"
#include "engine/match.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace travolinde::arena {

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
    int openedTurnOneProven = 0; // MAESTRO's: its letter of turn 1 proven, in matches it opened
    MoveTimes openedTurnOneProofs; // the time of each of those letters
    std::vector<UnwonMatch> unwon; // MAESTRO's only
    std::int64_t computerSum = 0, computerSquares = 0;
    std::int64_t playerSum = 0, playerSquares = 0;

    // Counts match `index` of the pairing, played to its end; `provenMargin` is the
    // computer's first proven margin, if it proved one.
    // `turnOneProof`: the seconds of the computer's letter of turn 1 when that letter was
    // proven to keep the exact value (MAESTRO's).
    void add(const Match& match, int index, std::optional<int> provenMargin,
        std::optional<double> turnOneProof = std::nullopt);

    double computerMean() const;
    double computerSpread() const; // standard deviation over the matches
    double playerMean() const;
    double playerSpread() const;
};

} // namespace travolinde::arena
