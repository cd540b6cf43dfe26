// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one holder of a match in play. Every front end drives its matches through it: the
// terminal and the arena (playMatch), the page's game (web/web_game.h), the server's lobby.
// It takes one event at a time (a person's letter, a computer's letter, a letter the server
// sends, a resume from letters), judges it by the rules and answers what happened; an event
// it refuses leaves the match exactly as it was. Between events it shows the whole state:
// whose turn, the letters in the order taken, both totals, what every free letter would cost
// the side to move, the result and the deal's code.

#include "engine/deal_code.h"
#include "engine/match.h"
#include "engine/result.h"
#include "engine/rules.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde {

// Who gives a side its letters; an event comes from one of them and is taken only for a side
// that one holds.
enum class Seat {
    Person, // someone at this keyboard or screen
    Computer, // a computer level or an arena opponent
    Server, // the other end of a match played through the server
};

// What became of an event. The numbers are the page's worker's, which hands them on as they
// are.
enum class Verdict {
    Taken = 0, // the letter is the mover's now (a resume: every letter given is played)
    NotALetter = 1, // not a capital from A to Z
    AlreadyUsed = 2, // a letter one of the sides has already taken
    NotYourTurn = 3, // the side to move is not held by whoever sent it, or not the side named
    MatchOver = 4, // every letter is taken
    NoMatch = 5, // no match has been dealt yet
    NoReplay = 6, // a resume whose letters do not continue the match's or break the rules
};

// The answer to one event.
struct Outcome {
    Verdict verdict = Verdict::NoMatch;
    // The letter taken last (its index, 0 for A), the side that took it and what it added to
    // that side's total; -1, the opener and 0 when nothing was taken.
    int letter = -1;
    Side side = Side::Player;
    int metres = 0;
    // The letters a resume played; 1 for a letter taken, 0 for a refusal.
    int played = 0;

    bool taken() const { return verdict == Verdict::Taken; }
    explicit operator bool() const { return taken(); }
};

// The seats of the two sides.
struct Seats {
    Seat player = Seat::Person;
    Seat computer = Seat::Computer;

    Seat of(Side side) const { return side == Side::Player ? player : computer; }
};

class MatchDriver {
public:
    // No match yet: every event is answered NoMatch.
    MatchDriver() = default;

    // Holds `match`, dealt and possibly under way, its sides held by `seats`; `code` is the
    // code it was dealt from, none for a deal made elsewhere (the server's, a test's).
    MatchDriver(const Match& match, Seats seats, std::optional<DealCode> code = std::nullopt);

    // A letter (its index, 0 for A; any int is safe) from `from`, for the side to move. With
    // `side` the sender also names the side it means, and is refused when that side is not
    // the one to move.
    Outcome take(Seat from, int letter, std::optional<Side> side = std::nullopt);
    Outcome take(Seat, char, std::optional<Side> = std::nullopt) = delete;

    // The same for a letter as written: a capital from 'A' to 'Z'; anything else, lower case
    // included, is NotALetter.
    Outcome takeWritten(Seat from, char letter, std::optional<Side> side = std::nullopt);

    // A match brought back from its letters: `letters` are every letter taken in order, the
    // sides alternating from the opener. They must begin with the letters taken so far; the
    // rest are played through the rules whoever holds the sides. All of them or none: at the
    // first that does not play the answer is NoReplay and the match is as it was.
    Outcome resume(std::string_view letters);

    // The state.
    bool begun() const { return begun_; }
    const Match& match() const { return match_; }
    Seats seats() const { return seats_; }
    std::optional<DealCode> code() const { return code_; }
    // Who is asked next (ended once every letter is taken).
    NextMove next() const { return nextMove(match_); }
    bool ended() const { return begun_ && next().ended; }
    // Every letter taken, in the order taken.
    const std::string& order() const { return order_; }
    int total(Side side) const { return match_.side(side).total; }
    // For each letter A to Z: what taking it now would add to the mover's total (0 for a
    // start letter), or none when it is taken, when the match is over or not dealt.
    std::array<std::optional<int>, kLetters> freeMetres() const;
    // The result once every letter is taken.
    std::optional<Result> result() const;
    // The last letter taken, as the event that took it was answered; none before the first.
    const std::optional<Outcome>& last() const { return last_; }

    // The state as one JSON object, for a page to draw from: begun, level, opener, turn,
    // player and computer ({total, path}), letters (26 [row, col, 1 free or 0]), next (null
    // once over, else {side, opening}), result (null while under way), code and codeText
    // (null for a deal made elsewhere), order, free (26 entries, null for a taken letter,
    // else what it would add to the mover's total), seats ({player, computer}) and last
    // (null, or {side, letter, metres} of the newest letter).
    std::string stateJson() const;

private:
    Outcome play(int letter);

    Match match_ {};
    Seats seats_ {};
    std::optional<DealCode> code_;
    bool begun_ = false;
    std::string order_;
    std::optional<Outcome> last_;
};

const char* seatName(Seat seat);
// A refusal's name, as the server's lobby names the same refusal in its error messages
// ("bad_letter", "letter_taken", "not_your_turn", "match_over"), so that a page has one
// word for it however it came; "taken" for a letter taken.
const char* verdictName(Verdict verdict);

} // namespace travolinde
