// SPDX-License-Identifier: GPL-3.0-or-later
#include "puzzles/level_matches.h"

#include "engine/play_match.h"
#include "levels/level_table.h"
#include "platform/seeds.h"

#include <array>

namespace travolinde::puzzles {

namespace {

// Keeps the match before every question to a player.
struct Positions final : MatchObserver {
    std::vector<Match> before;
    void beforeMove(const Match& match) override
    {
        // A finished match has no letter left to choose, so it is not kept. What is kept is a full
        // copy, because the match goes on changing as it is played.
        if (!match.position.ended())
            before.push_back(match);
    }
};

// Strong levels against each other and against weaker ones: matches whose positions are
// fought over, openers in turn.
constexpr std::array<LevelPairing, 8> kBatch = {{
    {7, 6, Side::Player},
    {6, 7, Side::Computer},
    {5, 7, Side::Player},
    {7, 4, Side::Computer},
    {6, 5, Side::Player},
    {3, 7, Side::Computer},
    {7, 2, Side::Player},
    {4, 6, Side::Computer},
}};

} // namespace

std::span<const LevelPairing> batchPairings()
{
    return kBatch;
}

// Replays one match from its numbers alone. The board comes from `seed` and `board`, the players'
// draws from `seed` and `players`, so one board can be played again with other draws:
// puzzleOfTheDay passes board 0 with players 0 to 5 before it turns to board 1.
std::vector<Match> levelMatchPositions(
    std::uint64_t seed, int board, int players, const LevelPairing& pairing)
{
    SeededRandom deal(matchSeed(seed, board, 0));
    MatchGenerators random(seed, players);
    Match match = dealMatch(deal, pairing.computerLevel, pairing.opener);
    PlayerOptions options;
    // With a single search thread, no timing between threads can enter the choice of a letter.
    options.searchThreads = 1;
    // Both levels of the pairing must be ones that findLevel knows, as its result is dereferenced
    // at once.
    const auto player = makePlayer(*findLevel(pairing.playerLevel), random.opponent, options);
    const auto computer = makePlayer(*findLevel(pairing.computerLevel), random.computer, options);
    Positions positions;
    playMatch(match, *player, *computer, positions);
    // A member is not moved out by a plain return: without std::move every recorded match would be
    // copied.
    return std::move(positions.before);
}

std::vector<Puzzle> levelMatchPuzzles(std::uint64_t seed, int board, int players,
    const LevelPairing& pairing, solver::Solver& solver, const PuzzleRules& rules)
{
    std::vector<Puzzle> found;
    // The positions come in the order of play, so puzzles with more free letters stand first.
    // puzzleOfTheDay relies on this when it settles equal grades by the first one met.
    for (const Match& match : levelMatchPositions(seed, board, players, pairing)) {
        auto puzzle = instructivePuzzle(match, solver, rules);
        if (!puzzle)
            continue;
        puzzle->source.kind = "levels";
        puzzle->source.seed = seed;
        puzzle->source.board = board;
        puzzle->source.playerLevel = pairing.playerLevel;
        puzzle->source.computerLevel = pairing.computerLevel;
        found.push_back(std::move(*puzzle));
    }
    return found;
}

std::vector<Puzzle> batchPuzzles(
    std::uint64_t seed, int firstBoard, int count, solver::Solver& solver, const PuzzleRules& rules)
{
    std::vector<Puzzle> found;
    // The loop ends on the puzzles found, not on the boards played; a count of zero or less plays
    // no match.
    for (int board = firstBoard; static_cast<int>(found.size()) < count; ++board) {
        // Board 10 takes entry 10 % 8 = 2, level 5 opening against level 7.
        const LevelPairing& pairing = kBatch[static_cast<std::size_t>(board) % kBatch.size()];
        for (Puzzle& puzzle : levelMatchPuzzles(seed, board, board, pairing, solver, rules)) {
            // The last match may hold more puzzles than are still wanted; the rest are dropped, so
            // the result never exceeds `count`.
            if (static_cast<int>(found.size()) == count)
                break;
            found.push_back(std::move(puzzle));
        }
    }
    return found;
}

} // namespace travolinde::puzzles
