// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

#include <string>

namespace travolinde {

// How a match played by the engine ends.
enum class MatchEnd {
    Finished, // all twelve turns played
    Menu, // a player asked for the menu
    Exit, // a player asked to leave the program, or its input ended
};

// What a front end, a record or a test sees of a match while the engine plays it.
struct MatchObserver {
    virtual ~MatchObserver() = default;
    // Before every question to a player, and once more after the last letter: where the game
    // draws its screen.
    virtual void beforeMove(const Match&) { }
    // Right after a side has taken letter `letter` (0 for A), before anything else moves.
    virtual void letterTaken(const Match&, Side, int /*letter*/) { }
    // A side starts a search long enough to be felt; called before the search starts.
    virtual void thinking(const Match&, Side) { }
    // The same search is still going on, about once a second after its first second.
    virtual void stillThinking(const Match&, Side) { }
    // A side proved how the match ends under best play from where it stands: `margin` is the
    // other side's final total minus its own (positive: it wins). Once a match, at its first
    // proof.
    virtual void valueProven(const Match&, Side /*side*/, int /*margin*/) { }
    // Once, when the match ends however it ends, before playMatch returns.
    virtual void matchEnded(const Match&, MatchEnd) { }
};

// A player's answer to "which free letter now".
struct Answer {
    enum class Kind {
        Letter, // `letter`, the index of a free letter (0 for A), is taken
        Again, // nothing taken; a person is asked the same question again
        Menu, // the match is left for the menu
        Exit, // the match and the program are left
    };
    Kind kind = Kind::Again;
    int letter = -1;

    static Answer take(int letter) { return {Kind::Letter, letter}; }
    static Answer take(char) = delete; // a letter is its index, not its character
};

// One side of a match: a person at the keyboard, a computer level or an arena opponent.
struct Player {
    virtual ~Player() = default;
    // The letter `side` takes now: its start letter when `opening`, else its letter of the
    // turn. The match is read only; a player keeps any memory of its own between questions.
    virtual Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) = 0;
    // Who this is, for the message when it breaks a rule.
    virtual std::string name() const { return "un giocatore"; }
    // A person at the keyboard, who may answer Again after a wrong key.
    virtual bool isPerson() const { return false; }
    // The other side, `asked`, is about to be asked for its letter in `match`: time this player
    // may use to think ahead, on its own threads. otherSideAnswered() follows once the answer
    // has come, before anything else is asked.
    virtual void otherSideAsked(const Match& /*match*/, Side /*asked*/) { }
    virtual void otherSideAnswered() { }
    // A match against this player is coming, its board not dealt yet (a person is choosing
    // who starts): time to get ready on its own threads, stopped by the first question.
    virtual void matchComing() { }
};

// A player that hands every question on to another: the base of players that add something
// around it (a clock, a delay, work in the background) and change nothing else.
class ForwardingPlayer : public Player {
public:
    explicit ForwardingPlayer(Player& inner)
        : inner_(inner)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        return inner_.choose(match, side, opening, observer);
    }
    std::string name() const override { return inner_.name(); }
    bool isPerson() const override { return inner_.isPerson(); }
    void otherSideAsked(const Match& match, Side asked) override
    {
        inner_.otherSideAsked(match, asked);
    }
    void otherSideAnswered() override { inner_.otherSideAnswered(); }
    void matchComing() override { inner_.matchComing(); }

protected:
    Player& inner_;
};

} // namespace travolinde
