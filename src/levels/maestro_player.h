// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/openings.h"
#include "engine/player.h"
#include "platform/background_worker.h"
#include "solver/solver.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace travolinde {

struct MaestroSettings {
    // The first letter of a match MAESTRO opens, where a proof is minutes away: the letter the
    // centre opening of level 2 takes. On the solved boards of seed 1 it gave away fewer
    // metres against the best start letter than a second's search did, on the boards it was
    // chosen on and on those held out (see data/solved/README.md). Null: that search.
    char (*openingRule)(const Match& match) = openCentre;
    // The longest search for that letter without a rule: past this the best letter found so
    // far is taken.
    std::chrono::nanoseconds openingBudget = std::chrono::seconds(1);
    // The longest wait for every other letter, counted from the question: no one waits more
    // than 3 s for MAESTRO, with room left for stopping the search and the thinking ahead
    // (2.8 s came to 3.07 s on two cores shared with other builds). Past it the best letter
    // found so far is taken, unproven. On two cores a start letter answering the other
    // side's takes 4 to 40 s to prove, the first letter of turn 1 of a match MAESTRO opens
    // 2 to 20 s; from turn 2 on a proof fits.
    std::chrono::nanoseconds letterBudget = std::chrono::milliseconds(2500);
    // Think on the other side's time: while it is asked for a letter, search the positions
    // its likely answers lead to, over the same table (see MaestroPlayer::otherSideAsked).
    bool ponder = false;
    // Ends the search for a letter early, with the best letter found so far, once raised: the
    // program is ending. The thinking ahead has a stop of its own. Null: none.
    const StopRequest* stop = nullptr;
    solver::SolverOptions solver = defaultSolverOptions();

    // The solver with as many threads as this machine's cores, up to four.
    static solver::SolverOptions defaultSolverOptions();
};

// The free letters of `match` as answers of the side to pick, in the order MAESTRO thinks about
// them: `known` (the table's best, or any other number for none) first, then the nearest to
// that side's last letter. For a start letter, the letters the usual opening rules take come
// right after `known`, the frame's (levels 4 to 7), the fullest quarter's (level 3), the
// centre's (level 2), then the letters with the closest neighbour.
std::vector<int> likelyAnswers(const Match& match, int known);

// The longest search MAESTRO gives the letter asked for in `position` (`opening`: a start
// letter), counted from the question: the opening budget for the first letter of the match,
// the letters' budget for every other, the other side's start letter answered included. None
// when a budget of nodes replaces the clock.
std::optional<std::chrono::nanoseconds> searchBudget(
    const MaestroSettings& settings, const Position& position, bool opening);

// Level 8, MAESTRO: every letter keeps the exact value of the position once its proof fits in
// the letter's budget (see MaestroSettings); before, it is the best letter the search found.
// One solver serves the whole match, so what it learnt on a move speeds up the next; a new
// board empties it.
class MaestroPlayer final : public Player {
public:
    explicit MaestroPlayer(const MaestroSettings& settings = {});
    // Stops and joins the thinking ahead.
    ~MaestroPlayer() override;
    MaestroPlayer(const MaestroPlayer&) = delete;
    MaestroPlayer& operator=(const MaestroPlayer&) = delete;

    // Throws std::logic_error when the match has no free letter or breaks the rules of a
    // pick: an internal error of the program, which ends it with the terminal restored.
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;

    // With pondering on, searches on a thread of its own the other side's position, then the
    // positions after its likely answers (see likelyAnswers), until the answer comes. For the
    // other side's start letter it goes to the answers at once. While the other side opens
    // the match no proof is in reach: the table's pages are written ahead instead.
    void otherSideAsked(const Match& match, Side asked) override;
    void otherSideAnswered() override;
    // With pondering on, writes the table's pages ahead while the person chooses who starts.
    void matchComing() override;

    // The same thinking ahead for a front end without threads, one slice at a time: searches
    // for at most `slice` on the caller's thread, then returns, keeping its place in the list
    // of positions for the next slice while the other side's position stays the same. False
    // when there is nothing left worth searching there. Needs no pondering setting.
    bool thinkSlice(const Match& match, std::chrono::nanoseconds slice);
    // The slices' list as it stands (the other side's position first, then those after its
    // likely answers) and the index of the next one a slice searches.
    const std::vector<Position>& slicePlan() const { return slicePositions_; }
    std::size_t sliceNext() const { return sliceNext_; }

    // How the match ends for this side under best play from the first position it proved:
    // the other side's final total minus its own (positive wins, zero draws). Empty until a
    // move is proven. From there on it never does worse, so a loss or a draw shows here.
    std::optional<int> firstProvenMargin() const { return firstProvenMargin_; }

private:
    // Starts from an empty table when the board is not the last one seen.
    void adoptBoard(const Position& position);
    // Writes the table's pages on the thinking-ahead thread.
    void warmTable();
    // Adds the positions after the other side's likely answers to the slices' list.
    void queueLikelyAnswers(const Match& match);

    MaestroSettings settings_;
    solver::Solver solver_;
    std::optional<int> firstProvenMargin_;
    // The slices' list: the other side's position first, then those after its likely answers,
    // and the next one to search.
    std::vector<Position> slicePositions_;
    std::size_t sliceNext_ = 0;
    int sliceTries_ = 0;
    // Last, so that it stops before the solver it searches with goes.
    BackgroundWorker ponder_;
};

} // namespace travolinde
