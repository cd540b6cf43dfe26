// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/room.h"

#include "engine/match_driver.h"
#include "engine/match_record.h"
#include "engine/replay.h"
#include "engine/result.h"
#include "engine/rules.h"
#include "platform/seeds.h"
#include "server/secrets.h"

#include <algorithm>
#include <stdexcept>

namespace travolinde::server {

namespace {

Json totalsOf(const Match& match)
{
    return Json {{"player", match.player().total}, {"computer", match.computer().total}};
}

// The seat asked for the next letter, or null once the match is closed.
Json nextOf(const StoredMatch& stored, const Match& match)
{
    const NextMove next = nextMove(match);
    if (stored.state != MatchState::Open || next.ended)
        return nullptr;
    return seatName(next.side);
}

} // namespace

// The letters decide only when the state is Over. An open match has a null result, and a resigned
// or claimed one takes the stored winner, since its letters stop early. Without a stored winner it
// is reported as abandoned.
Json resultOf(const StoredMatch& stored, const Match& match)
{
    switch (stored.state) {
    case MatchState::Open:
        return nullptr;
    case MatchState::Abandoned:
        return "abandoned";
    case MatchState::Resigned:
    case MatchState::Claimed:
        return stored.winner ? Json(seatName(*stored.winner)) : Json("abandoned");
    case MatchState::Over:
        break;
    }
    switch (matchResult(match)) {
    case Result::PlayerWins:
        return "player";
    case Result::ComputerWins:
        return "computer";
    case Result::Draw:
        break;
    }
    return "draw";
}

// Tries the letter on a driver of its own and leaves `match` untouched, so the caller can store
// the step before `Room::kept` makes it the room's position. A refusal fills `code` and `text`; a
// letter taken fills `after` and `last`.
Judgement judgeLetter(const Match& match, Side seat, const std::string& letter)
{
    // Both sides are pages through the server: the driver checks the sender's side is the
    // one to move.
    MatchDriver driver(match, Seats {Seat::Server, Seat::Server});
    // Exactly one byte is needed for a letter. An empty text, or an accented letter that takes two
    // bytes in UTF-8, goes in as -1, and the driver's verdict words the refusal like the others.
    const Outcome outcome = letter.size() == 1 ? driver.takeWritten(Seat::Server, letter[0], seat)
                                               : driver.take(Seat::Server, -1, seat);
    Judgement judged;
    switch (outcome.verdict) {
    // Returns here, so `code` is set for refusals alone.
    case Verdict::Taken:
        judged.after = driver.match();
        judged.last = driver.ended();
        return judged;
    case Verdict::NotALetter:
        judged.text = "lettera non valida: serve una maiuscola da A a Z";
        break;
    case Verdict::MatchOver:
        judged.text = "la partita e' finita";
        break;
    case Verdict::NotYourTurn:
        judged.text = "non e' il tuo turno";
        break;
    case Verdict::AlreadyUsed:
        judged.text = "lettera gia' presa";
        break;
    case Verdict::NoMatch:
    case Verdict::NoReplay:
        judged.text = "lettera non valida";
        break;
    }
    judged.code = verdictName(outcome.verdict);
    return judged;
}

// Rebuilds the position from the cells, the opener and the letters, since the store keeps no
// position. Letters that break the rules mean a damaged row, so the engine's invalid_argument
// becomes the StoreError that callers of the store already handle.
Match replayStored(const StoredMatch& stored)
{
    try {
        return replayLetters(stored.cells, 0, stored.opener, stored.letters);
    } catch (const std::invalid_argument& refused) {
        throw StoreError(
            "match " + stored.id + " holds letters the rules refuse: " + refused.what());
    }
}

// The line for the export. A match that ended by resignation or claim also gets how it ended and
// who won, because its letters alone cannot tell.
std::string friendRecordLine(const Match& match, MatchState state, std::optional<Side> winner)
{
    MatchRecord record = recordOf(match, state != MatchState::Over);
    record.level = 0;
    record.opponent = "person";
    std::string line = recordLine(record);
    if ((state == MatchState::Resigned || state == MatchState::Claimed) && winner) {
        // Fields the arena passes over: the record stays a match left before its end.
        line.insert(line.rfind('}'),
            std::string(",\"ended\":\"") + stateName(state) + "\",\"winner\":\"" + seatName(*winner)
                + "\"");
    }
    return line;
}

// Makes a match that is not stored yet: open, without letters or names. Both seats count as seen
// at `now`, so neither looks long absent before its page arrives.
StoredMatch freshMatch(Side opener, std::int64_t now)
{
    // The deal as the arena makes one: the engine's draw on a seeded generator, the seed from
    // the system's random source.
    SeededRandom random(randomNumber());
    const Match match = dealMatch(random, 0, opener);
    StoredMatch stored;
    stored.id = randomHex(8);
    // The cells are stored rather than the seed, so a replay does not depend on the generator.
    stored.cells = letterCells(match);
    stored.opener = opener;
    stored.touched = now;
    stored.seen = {now, now};
    return stored;
}

Match dealtMatch(const StoredMatch& stored)
{
    return replayStored(stored);
}

Room::Room(StoredMatch stored, Match match)
    : stored_(std::move(stored))
    , match_(std::move(match))
{
}

// Puts a page in the room, or changes its role if it is there already: it is listed once, so it
// does not get each message twice. The room keeps only the address, so the client must be detached
// before it is destroyed.
void Room::attach(Client& client, Client::Role role, Side seat)
{
    client.matchId = stored_.id;
    client.role = role;
    client.seat = seat;
    if (std::find(clients_.begin(), clients_.end(), &client) == clients_.end())
        clients_.push_back(&client);
}

// Does nothing to the list if the page is not in it, but clears the client's match and role either
// way.
void Room::detach(Client& client)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), &client), clients_.end());
    client.matchId.clear();
    client.role = Client::Role::None;
}

// One seat may be open in several pages; watchers do not count.
int Room::pagesOf(Side seat) const
{
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
        [&](Client* c) { return c->role == Client::Role::Seat && c->seat == seat; }));
}

void Room::broadcast(const std::string& message) const
{
    for (Client* client : clients_)
        client->send(message);
}

// Takes over a step the store has accepted and tells the pages. It must run after the store kept
// the step, or the pages could see a letter that was never saved.
void Room::kept(const Store::Step& step, const Match& after)
{
    // Read before the letters are replaced: with 4 letters held, the new one has index 4.
    const int pick = static_cast<int>(stored_.letters.size());
    // A step that adds no letter ends the match some other way, and is told as an end instead of a
    // letter.
    const bool letter = step.after.size() > step.before.size();
    match_ = after;
    stored_.letters = step.after;
    stored_.state = step.state;
    stored_.winner = step.winner;
    stored_.touched = step.now;
    broadcast(letter ? letterNews(pick) : endNews());
}

// Plays the letters another server added, one at a time, so the pages see each as if it were made
// here. It returns false, with nothing changed, when the letters do not continue ours or when the
// match was resigned or claimed; `reload` then deals with it.
bool Room::catchUp(const std::string& letters, MatchState state)
{
    // A copy, since the loop lengthens `stored_.letters` while the bounds still need the old
    // length.
    const std::string known = stored_.letters;
    if (letters.size() < known.size() || !letters.starts_with(known)
        || state == MatchState::Resigned || state == MatchState::Claimed)
        return false;
    const bool wasOpen = open();
    MatchDriver driver(match_, Seats {Seat::Server, Seat::Server});
    for (std::size_t pick = known.size(); pick < letters.size(); ++pick) {
        // The driver checks the letter as it would a new one. The letters before a bad one have
        // already been sent when this throws.
        if (!driver.takeWritten(Seat::Server, letters[pick]))
            throw StoreError("match " + stored_.id + " holds a letter the rules refuse");
        match_ = driver.match();
        stored_.letters += letters[pick];
        // The new state goes in just before the last letter is sent. From "AB" to "ABCD" as over,
        // the news of "C" still says open and that of "D" says over.
        if (pick + 1 == letters.size())
            stored_.state = state;
        broadcast(letterNews(static_cast<int>(pick)));
    }
    stored_.state = state;
    // No letter news tells of a match being abandoned, so the pages get the whole position.
    if (wasOpen && state == MatchState::Abandoned)
        for (Client* client : clients_)
            client->send(position(*client, 0));
    return true;
}

// Brings the room level with a fresh copy from the store, by the smallest news that will do: none,
// the missing letters, the end, or a whole new position.
void Room::reload(StoredMatch stored)
{
    const bool wasOpen = open();
    if (stored.letters == stored_.letters && stored.state == stored_.state) {
        // Nothing the pages see: the names, the times, the rematch asked.
        stored_ = std::move(stored);
        return;
    }
    // `catchUp` has already moved `match_` and told the pages; what follows takes the remaining
    // fields, such as names, times and the rematch.
    if (catchUp(stored.letters, stored.state)) {
        const MatchState state = stored_.state;
        const std::string letters = stored_.letters;
        stored_ = std::move(stored);
        stored_.state = state;
        stored_.letters = letters;
        return;
    }
    const std::string known = stored_.letters;
    // Ended by a resignation or a claim with no letter missing, so the end news is enough and
    // `match_` stays as it is.
    if (stored.letters == known && wasOpen
        && (stored.state == MatchState::Resigned || stored.state == MatchState::Claimed)) {
        stored_ = std::move(stored);
        broadcast(endNews());
        return;
    }
    // Letters that do not continue ours: only a store rewritten by hand does that.
    match_ = replayStored(stored);
    // The replay comes first: it reads `stored` before the move, and if it throws the room is
    // unchanged. A resignation or claim that arrives along with letters not yet seen here also
    // takes this path, as `catchUp` refuses it.
    stored_ = std::move(stored);
    for (Client* client : clients_)
        client->send(position(*client, 0));
}

// An empty name keeps the one already there, as the store does.
void Room::setName(Side seat, const std::string& name)
{
    if (!name.empty())
        stored_.names[index(seat)] = name;
}

// The whole match as one page needs it to draw from nothing. It differs from page to page, in the
// seat and in whether the page watches, so it is sent to one client and not broadcast.
// "claim_after" and "rematch" are left out when they have nothing to say.
std::string Room::position(const Client& client, std::int64_t claimAfter) const
{
    Json cells = Json::array();
    for (const Cell& cell : stored_.cells)
        cells.push_back({cell.row, cell.col});
    const bool watching = client.role != Client::Role::Seat;
    Json message {{"type", "position"}, {"match", stored_.id},
        {"seat", watching ? Json(nullptr) : Json(seatName(client.seat))}, {"watching", watching},
        {"opener", seatName(stored_.opener)},
        // Colour 0 is the opener's, 1 the other seat's, on every page of the match.
        {"colours", {{seatName(stored_.opener), 0}, {seatName(otherSide(stored_.opener)), 1}}},
        {"names", {{"player", stored_.names[0]}, {"computer", stored_.names[1]}}},
        {"cells", std::move(cells)}, {"letters", stored_.letters}, {"totals", totalsOf(match_)},
        {"next", nextOf(stored_, match_)}, {"state", stateName(stored_.state)},
        {"result", resultOf(stored_, match_)}};
    if (claimAfter > 0)
        message["claim_after"] = claimAfter;
    if (!stored_.next.empty())
        message["rematch"] = stored_.next;
    return message.dump();
}

// The side is worked out from the index, as the seats take turns: pick 0 and pick 4 are the
// opener's, pick 3 the other seat's. The totals and the next seat come from `match_`, so `match_`
// must already include this letter and no later one.
std::string Room::letterNews(int pick) const
{
    const Side side = pick % 2 == 0 ? stored_.opener : otherSide(stored_.opener);
    return Json {{"type", "letter"}, {"match", stored_.id}, {"pick", pick},
        {"letter", std::string(1, stored_.letters[static_cast<std::size_t>(pick)])},
        {"side", seatName(side)}, {"totals", totalsOf(match_)}, {"next", nextOf(stored_, match_)},
        {"state", stateName(stored_.state)}, {"result", resultOf(stored_, match_)}}
        .dump();
}

// "by" is the seat that acted, not the one that won: if the player wins by resignation, "by" is
// the computer, but if the player wins by a claim, it is the player. It is null without a stored
// winner.
std::string Room::endNews() const
{
    const Json by = stored_.winner
        ? Json(seatName(
            stored_.state == MatchState::Resigned ? otherSide(*stored_.winner) : *stored_.winner))
        : Json(nullptr);
    return Json {{"type", "ended"}, {"match", stored_.id}, {"state", stateName(stored_.state)},
        {"result", resultOf(stored_, match_)}, {"by", by}, {"totals", totalsOf(match_)}}
        .dump();
}

// "seen" is null while the seat has a page here, and otherwise the last time stored for it.
std::string Room::presenceNews(Side seat, const char* event) const
{
    const bool present = here(seat);
    Json message {{"type", "presence"}, {"match", stored_.id}, {"seat", seatName(seat)},
        {"here", present}, {"event", event}, {"name", stored_.names[index(seat)]}};
    message["seen"] = present ? Json(nullptr) : Json(stored_.seen[index(seat)]);
    return message.dump();
}

} // namespace travolinde::server
