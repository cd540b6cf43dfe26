// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/play_match.h"

#include "engine/match_driver.h"
#include "engine/match_record.h"
#include "engine/rules.h"

namespace travolinde {

namespace {

// Runs a match as a loop of questions and answers between two players, with a MatchDriver judging
// the letters. Each round shows the state to the observer, asks the mover while the waiting player
// is told, and hands the answer to the driver. The loop ends when the driver reports the end or a
// player leaves; an answer that cannot be played becomes an exception whose text is built by the
// helpers here.
std::string describeAnswer(const Answer& answer)
{
    if (answer.kind == Answer::Kind::Again)
        return "nessuna lettera";
    if (answer.letter >= 0 && answer.letter < kLetters)
        return std::string("'") + static_cast<char>('A' + answer.letter) + "'";
    return "la lettera numero " + std::to_string(answer.letter);
}

[[noreturn]] void refuse(const Match& match, const Player& mover, Side side, const Answer& answer)
{
    std::string free;
    for (int i = 0; i < kLetters; ++i)
        if (match.isFree(i))
            free += upperLetter(i);
    const std::string seat = side == Side::Computer
        ? std::string("computer, livello ") + std::to_string(match.level)
        : std::string(sideName(side));
    throw IllegalAnswer(mover.name() + " (" + seat + ") ha risposto " + describeAnswer(answer)
        + " al turno " + std::to_string(match.turn)
        + (nextMove(match).opening ? " (lettera di partenza)" : "") + "; lettere libere: " + free);
}

} // namespace

MatchEnd playMatch(Match& match, Player& player, Player& computer, MatchObserver& observer)
{
    // The seat is worked out again at each take, so isPerson has to give the same answer
    // throughout a match; a change would be refused as NotYourTurn.
    const auto seatOf
        = [](const Player& one) { return one.isPerson() ? Seat::Person : Seat::Computer; };
    MatchDriver driver(match, {seatOf(player), seatOf(computer)});
    // The caller's match follows the driver's however the loop ends, a player's exception
    // included.
    struct Keep {
        // Declared after the driver, keep is destroyed first, so the driver's match still exists
        // when it is copied back. Until then the caller's match is stale, which is why observers
        // and players get live.
        Match& to;
        const MatchDriver& from;
        ~Keep() { to = from.match(); }
    } keep {match, driver};
    const Match& live = driver.match();
    MatchEnd end = MatchEnd::Finished;
    for (;;) {
        // This comes before the test for the end, so the final position is shown too.
        observer.beforeMove(live);
        const NextMove next = driver.next();
        if (next.ended)
            break;
        Player& mover = next.side == Side::Player ? player : computer;
        Player& waiting = next.side == Side::Player ? computer : player;
        waiting.otherSideAsked(live, next.side);
        const Answer answer = mover.choose(live, next.side, next.opening, observer);
        waiting.otherSideAnswered();
        if (answer.kind == Answer::Kind::Menu || answer.kind == Answer::Kind::Exit) {
            end = answer.kind == Answer::Kind::Menu ? MatchEnd::Menu : MatchEnd::Exit;
            break;
        }
        // Asking again starts a whole new round, with beforeMove and both notices to the waiting
        // player repeated.
        if (answer.kind == Answer::Kind::Again && mover.isPerson())
            continue;
        // take is reached only for a Letter answer, and it plays the letter as well as judging it.
        if (answer.kind != Answer::Kind::Letter
            || !driver.take(seatOf(mover), answer.letter, next.side))
            refuse(live, mover, next.side, answer);
        observer.letterTaken(live, next.side, answer.letter);
    }
    observer.matchEnded(live, end);
    return end;
}

MatchEnd playMatch(Match& match, Player& player, Player& computer)
{
    MatchObserver nobody;
    return playMatch(match, player, computer, nobody);
}

} // namespace travolinde
