// SPDX-License-Identifier: GPL-3.0-or-later
#include "puzzles/own_matches.h"

#include "engine/replay.h"

#include <algorithm>

namespace travolinde::puzzles {

std::vector<int> costliestPicks(
    const MatchRecord& record, const MatchAnalysis& analysis, Side side, int count, int mostFree)
{
    std::vector<int> picks;
    // With `mostFree` at 20, pick 6 is the first that can count, since 26 - 6 = 20. The last
    // condition keeps each pick inside the record's letters, which ownMatchPuzzles cuts at that
    // index.
    for (const MoveVerdict& move : analysis.moves)
        // Before pick k, 26 - k letters are free.
        if (move.side == side && move.proven && move.loss > 0 && kLetters - move.pick <= mostFree
            && move.pick < static_cast<int>(record.letters.size()))
            picks.push_back(move.pick);
    // A pick serves as the index of its own verdict, so `analysis.moves` must stand in pick order
    // from 0. Losses of 4, 9 and 9 at picks 6, 8 and 10 give 8, 10, 6.
    std::stable_sort(picks.begin(), picks.end(), [&](int a, int b) {
        return analysis.moves[static_cast<std::size_t>(a)].loss
            > analysis.moves[static_cast<std::size_t>(b)].loss;
    });
    // A negative count is taken as zero and leaves the list empty.
    if (static_cast<int>(picks.size()) > count)
        picks.resize(static_cast<std::size_t>(std::max(count, 0)));
    return picks;
}

std::vector<Puzzle> ownMatchPuzzles(const MatchRecord& record, const MatchAnalysis& analysis,
    Side side, int count, solver::Solver& solver, int mostFree)
{
    std::vector<Puzzle> found;
    for (const int pick : costliestPicks(record, analysis, side, count, mostFree)) {
        // The costly letter itself is left out: for pick 8 the letters 0 to 7 are replayed, and
        // `side` is to move again.
        const Match before = replayLetters(record.cells, record.level, record.opener,
            std::string_view(record.letters).substr(0, static_cast<std::size_t>(pick)));
        // An opening position gives no puzzle, so fewer than `count` may come back. The kind
        // "record" also makes puzzleJson leave out the seed, board and levels.
        if (auto puzzle = weighPosition(before, solver)) {
            puzzle->source.kind = "record";
            found.push_back(std::move(*puzzle));
        }
    }
    return found;
}

} // namespace travolinde::puzzles
