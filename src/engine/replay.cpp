// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/replay.h"

#include "engine/rules.h"

#include <stdexcept>
#include <string>

namespace travolinde {

Match replayLetters(const std::array<Cell, kLetters>& cells, int level, Side opener,
    std::string_view letters, MatchObserver& observer)
{
    Match match = matchOn(cells, level, opener);
    for (std::size_t k = 0; k < letters.size(); ++k) {
        observer.beforeMove(match);
        const Side side = nextMove(match).side;
        const int letter = letterIndex(letters[k]);
        if (!isLegal(match, letter))
            throw std::invalid_argument("la lettera " + std::to_string(k + 1) + " ('"
                + std::string(1, letters[k]) + "') non si puo' prendere");
        playLetter(match, letter);
        observer.letterTaken(match, side, letter);
    }
    return match;
}

Match replayLetters(
    const std::array<Cell, kLetters>& cells, int level, Side opener, std::string_view letters)
{
    MatchObserver nobody;
    return replayLetters(cells, level, opener, letters, nobody);
}

} // namespace travolinde
