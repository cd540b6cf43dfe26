// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/replay.h"

#include "engine/match_driver.h"

#include <stdexcept>
#include <string>

namespace travolinde {

// Replays a written match by handing its letters to a MatchDriver one at a time, and returns the
// driver's match as it stands after the last one, finished or not.
Match replayLetters(const std::array<Cell, kLetters>& cells, int level, Side opener,
    std::string_view letters, MatchObserver& observer)
{
    // Whoever held the sides, a record's letters are taken as written.
    MatchDriver driver(matchOn(cells, level, opener), {Seat::Person, Seat::Person});
    for (std::size_t k = 0; k < letters.size(); ++k) {
        // Comes before the letter is tried, so the observer also hears of a move that is then
        // refused.
        observer.beforeMove(driver.match());
        const Outcome taken = driver.takeWritten(Seat::Person, letters[k]);
        // The message counts from 1: k = 0 is reported as letter 1.
        if (!taken)
            throw std::invalid_argument("la lettera " + std::to_string(k + 1) + " ('"
                + std::string(1, letters[k]) + "') non si puo' prendere");
        observer.letterTaken(driver.match(), taken.side, taken.letter);
    }
    return driver.match();
}

Match replayLetters(
    const std::array<Cell, kLetters>& cells, int level, Side opener, std::string_view letters)
{
    MatchObserver nobody;
    return replayLetters(cells, level, opener, letters, nobody);
}

} // namespace travolinde
