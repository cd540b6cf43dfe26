// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/player.h"

namespace travolinde {

struct Console;

// The person at the keyboard: asks for each letter under the game screen and checks it. A
// wrong answer gets its message and a key wait and is asked again; "0" goes back to the
// menu, "9" and the end of input leave the program.
class HumanPlayer final : public Player {
public:
    explicit HumanPlayer(Console& console)
        : console_(console)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;
    std::string name() const override { return "il giocatore alla tastiera"; }
    bool isPerson() const override { return true; }

private:
    // What the person typed while the computer thought, shown after the question as the
    // terminal would have shown it: the screen drawn since wiped the terminal's own echo.
    void showTypedAhead();

    Console& console_;
};

} // namespace travolinde
