// SPDX-License-Identifier: GPL-3.0-or-later
#include "solve/puzzle_run.h"

#include "platform/threads.h"
#include "puzzles/level_matches.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace travolinde::solve {

bool writePuzzles(
    const PuzzleRunOptions& options, const std::function<bool(const std::string&)>& write)
{
    // Each worker takes the next board and files its puzzles under it; this thread writes
    // the boards in order as they come, and the workers stop once enough are written.
    std::mutex mutex;
    std::condition_variable filed;
    std::map<int, std::vector<std::string>> done;
    int nextBoard = 0;
    StopRequest stop;
    const auto work = [&] {
        solver::Solver solver([&] {
            solver::SolverOptions o;
            o.tableBytes = options.tableMiB << 20;
            return o;
        }());
        const auto pairings = puzzles::batchPairings();
        for (;;) {
            int board = 0;
            {
                std::lock_guard lock(mutex);
                if (stop.requested())
                    return;
                board = nextBoard++;
            }
            const auto& pairing = pairings[static_cast<std::size_t>(board) % pairings.size()];
            std::vector<std::string> lines;
            for (const auto& puzzle : puzzles::levelMatchPuzzles(
                     options.seed, board, board, pairing, solver, options.rules))
                lines.push_back(puzzles::puzzleJson(puzzle) + "\n");
            {
                std::lock_guard lock(mutex);
                done.emplace(board, std::move(lines));
            }
            filed.notify_one();
        }
    };

    ThreadGroup workers(stop);
    int started = 0;
    for (int t = 0; t < std::max(options.threads, 1); ++t)
        started += workers.start(work) ? 1 : 0;
    if (started == 0) {
        // No thread to be had: this one finds them all, then writes.
        solver::SolverOptions o;
        o.tableBytes = options.tableMiB << 20;
        solver::Solver solver(o);
        for (const auto& puzzle :
            puzzles::batchPuzzles(options.seed, 0, options.count, solver, options.rules))
            if (!write(puzzles::puzzleJson(puzzle) + "\n"))
                return false;
        return true;
    }
    int written = 0;
    bool ok = true;
    for (int board = 0; ok && written < options.count; ++board) {
        std::vector<std::string> lines;
        {
            std::unique_lock lock(mutex);
            // A worker that failed raises the stop; join() below hands its fault on.
            while (done.count(board) == 0 && !stop.requested())
                filed.wait_for(lock, std::chrono::milliseconds(100));
            if (done.count(board) == 0)
                break;
            lines = std::move(done[board]);
            done.erase(board);
        }
        for (const std::string& line : lines) {
            if (written == options.count)
                break;
            if (!write(line)) {
                ok = false;
                break;
            }
            ++written;
        }
    }
    {
        std::lock_guard lock(mutex);
        stop.request();
    }
    workers.join();
    return ok;
}

} // namespace travolinde::solve
