// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/lobby.h"

#include "engine/rules.h"
#include "server/secrets.h"
#include "server/sha256.h"

#include <algorithm>
#include <ctime>

namespace travolinde::server {

// Turns each page's message into a judged change of a match, keeps it in the store, and tells the
// pages. A message goes through receive, which applies the rate limit and reads it, to dispatch,
// which checks its fields and picks a handler. Letters, resignations and claims are not written by
// their handlers: they are queued as pending steps, and flush writes the batch and then updates
// the rooms, or hands a refused step to notKept for one more try. Rooms in memory are copies that
// can fall behind a store shared with other servers, so several handlers reread the match first.
// ref_ must be set or cleared before a refusal goes out.
Lobby::Lobby(Store& store, Metrics& metrics, LobbyOptions options)
    : store_(store)
    , metrics_(metrics)
    , options_(std::move(options))
{
    store_.forgetWaiting();
    if (options_.after && store_.changesDescriptor() >= 0)
        options_.after(beatSeconds(), [this] { presenceBeat(); });
}

// Wall-clock seconds, for the times stored with a match. Rate limits and round trips use
// steady_clock instead, so setting the system's clock does not disturb them.
std::int64_t Lobby::now() const
{
    return options_.clock ? options_.clock() : static_cast<std::int64_t>(std::time(nullptr));
}

void Lobby::refuse(Client& client, const char* code, const char* text)
{
    // The answer carries whatever ref_ holds at this moment, so a path not started by the message
    // being answered has to clear it first.
    ++metrics_.refused;
    client.send(errorMessage(code, text, ref_));
}

bool Lobby::judgedByStore(const char* what)
{
    // Only counts and logs: no page hears of the failure from here. A caller with a page to answer
    // sends store_unavailable itself.
    ++metrics_.storeErrors;
    logLine(std::string("store error: ") + what);
    return false;
}

void Lobby::refuseBinary(Client& client)
{
    // A binary message has no ref to read; without this the refusal would echo the ref of the
    // message handled before it.
    ref_.clear();
    // Made on the first message, whichever kind it is; text and binary messages then draw on the
    // same allowance.
    if (!client.rate)
        client.rate.emplace(options_.rate, options_.burst);
    if (!client.rate->allow(std::chrono::steady_clock::now()))
        return refuse(client, "rate_limited", "troppi messaggi: rallenta");
    refuse(client, "malformed",
        "messaggio non valido: serve un oggetto JSON in un messaggio di testo");
}

void Lobby::receive(Client& client, std::string_view message)
{
    if (!client.rate)
        client.rate.emplace(options_.rate, options_.burst);
    // Even a message that turns out malformed or too long counts against the rate. The verdict is
    // passed to readMessage instead of returning here, so that ref_ is set from its result before
    // any refusal goes out.
    const bool overRate = !client.rate->allow(std::chrono::steady_clock::now());
    const Incoming in = readMessage(message, message.size() > options_.maxMessage, overRate);
    ref_ = in.ref;
    if (in.errorCode != nullptr)
        return refuse(client, in.errorCode, in.errorText);
    // One place answers for the store failures the handlers let through. A deferred flush runs
    // outside this try, which is why flush and notKept catch StoreError themselves.
    try {
        dispatch(client, in);
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
        refuse(client, "store_unavailable", "archivio non disponibile: riprova");
    }
}

std::optional<std::string> Lobby::nameField(const Incoming& in)
{
    if (!in.has("name"))
        return std::string();
    const std::string* name = in.text("name");
    if (name == nullptr || !validName(*name))
        return std::nullopt;
    return *name;
}

void Lobby::dispatch(Client& client, const Incoming& in)
{
    const std::string& kind = in.type;
    // Only these three kinds look at the name. For the others it counts as an empty text, so a bad
    // "name" field in a "take", say, does not get the message refused.
    const bool named = kind == "create" || kind == "join" || kind == "pair";
    const auto name = named ? nameField(in) : std::optional<std::string>(std::string());
    if (!name)
        return refuse(
            client, "bad_field", "campo \"name\" non valido: un testo di al massimo 20 caratteri");
    if (kind == "create") {
        const std::string* starts = in.text("starts");
        if (starts == nullptr || (*starts != "me" && *starts != "friend" && *starts != "random"))
            return refuse(client, "bad_field",
                "campo \"starts\" mancante o non valido (me, friend o random)");
        return create(client, *starts, *name);
    }
    if (kind == "join") {
        const std::string* secret = in.text("secret");
        if (secret == nullptr)
            return refuse(client, "bad_field", "campo \"secret\" mancante");
        // The secret is optional: when absent, join gets an empty string and makes one. When
        // present it must have the right form, since silently replacing it would leave the page
        // holding a secret that opens nothing.
        const std::string* own = in.text("seat_secret");
        if (in.has("seat_secret") && (own == nullptr || !isSecretForm(*own)))
            return refuse(client, "bad_field",
                "campo \"seat_secret\" non valido: 32 cifre esadecimali minuscole");
        return join(client, *secret, *name, own != nullptr ? *own : std::string());
    }
    if (kind == "take") {
        const std::string* letter = in.text("letter");
        if (letter == nullptr)
            return refuse(client, "bad_field", "campo \"letter\" mancante");
        if (fromSeat(client, in))
            take(client, *letter, 0);
        return;
    }
    if ((kind == "resign" || kind == "claim" || kind == "rematch") && fromSeat(client, in)) {
        if (kind == "resign")
            return resign(client);
        if (kind == "claim")
            return claim(client);
        return rematch(client);
    }
    // Reached when fromSeat said no. The page has already had its refusal, and without this return
    // it would get a second one, unknown_type, from the end of the method.
    if (kind == "resign" || kind == "claim" || kind == "rematch")
        return;
    if (kind == "list") {
        // Checked in full here because list reads each element as a string reference, which throws
        // on any other JSON type. An empty array passes and gets an empty list back.
        const auto secrets = in.body.find("secrets");
        if (secrets == in.body.end() || !secrets->is_array() || secrets->size() > 32
            || !std::all_of(
                secrets->begin(), secrets->end(), [](const Json& one) { return one.is_string(); }))
            return refuse(client, "bad_field",
                "campo \"secrets\" non valido: un elenco di al massimo 32 segreti");
        return list(client, *secrets);
    }
    if (kind == "pair")
        return pair(client, *name);
    if (kind == "cancel_pair")
        return cancelPair(client);
    refuse(client, "unknown_type", "tipo di messaggio sconosciuto");
}

bool Lobby::fromSeat(Client& client, const Incoming& in)
{
    const std::string* match = in.text("match");
    const std::string* seat = in.text("seat");
    // The first case that fits sends the one refusal. An absent match or seat is accepted, but one
    // present with the wrong type is not. The role is tested before the seat, so a watcher is told
    // it is watching, whatever seat it names.
    if ((in.has("match") && match == nullptr) || (in.has("seat") && seat == nullptr))
        refuse(client, "bad_field", "campo \"match\" o \"seat\" non valido");
    else if (client.matchId.empty())
        refuse(client, "not_joined", "nessuna partita: creane una o entra con il link");
    else if (match != nullptr && *match != client.matchId)
        refuse(client, "wrong_match", "il messaggio nomina un'altra partita");
    else if (client.role != Client::Role::Seat)
        refuse(client, "watching", "guardi la partita: il posto e' gia' preso");
    else if (seat != nullptr && *seat != seatName(client.seat))
        refuse(client, "wrong_seat", "il posto indicato non e' il tuo");
    else
        return true;
    return false;
}

void Lobby::create(Client& client, const std::string& starts, const std::string& name)
{
    // The creator sits at Side::Player whatever "starts" says; only the opener changes. For
    // "random" the lowest bit decides: 6 gives Player the opening, 7 gives it to Computer.
    const Side opener = starts == "me" ? Side::Player
        : starts == "friend"           ? Side::Computer
        : (randomNumber() & 1) == 0    ? Side::Player
                                       : Side::Computer;
    StoredMatch stored = freshMatch(opener, now());
    stored.names[0] = name;
    // The plain secrets go to the page in the created message, and the store is given only their
    // hashes. Later a secret is found by hashing what the page sends.
    const std::string mine = newSecret();
    const std::string link = newSecret();
    // Written before unseat, so a store failure here leaves the page at the match it was in.
    store_.create(stored, sha256Hex(mine), sha256Hex(link), true);
    ++metrics_.matchesCreated;
    logLine("match created id=" + stored.id + " opener=" + seatName(opener) + " starts=" + starts);
    client.send(createdMessage(stored.id, mine, link));
    unseat(client);
    // The match and the id are both taken from stored before it is moved into the room; the map
    // key must not refer to the object being moved from.
    const Match match = dealtMatch(stored);
    const std::string id = stored.id;
    Room& room = rooms_.try_emplace(id, std::move(stored), match).first->second;
    sit(client, room, Client::Role::Seat, Side::Player, "joined", "");
}

void Lobby::join(
    Client& client, const std::string& secret, const std::string& name, const std::string& own)
{
    // A secret of the wrong form gets the same answer as an unknown one, without asking the store.
    if (!isSecretForm(secret))
        return refuse(client, "unknown_match", "partita sconosciuta o link non valido");
    const std::string hash = sha256Hex(secret);
    auto place = store_.seatOf(hash);
    Room* room = place ? find(place->matchId) : nullptr;
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta o link non valido");
    const std::string id = place->matchId;
    // Another server may have taken letters since this one last looked.
    refresh(*room);
    // "joined" is for the moment the link is taken. A page returning with its seat's secret, or
    // asking again after a lost answer, stays "back".
    const char* event = "back";
    const std::string ownSecret = own.empty() ? newSecret() : own;
    const auto tellSeat = [&] { client.send(seatMessage("seat", id, place->seat, ownSecret)); };
    if (place->kind == SeatPlace::Kind::Link) {
        // The friend's link gives its seat once: this page takes it, with a secret of its own
        // (the page's, when it sent one, so that asking again after a lost answer finds it).
        if (store_.takeLink(hash, sha256Hex(ownSecret))) {
            tellSeat();
            event = "joined";
            logLine("link taken id=" + id + " seat=" + seatName(place->seat));
        } else {
            // The link was still free when seatOf looked but someone took it before takeLink. From
            // here on it is treated like a link found already taken.
            place->kind = SeatPlace::Kind::Taken;
        }
    }
    // A taken link may have been taken by this same page. Say it sent link L with its own secret S
    // and the answer was lost: asking again with L and S, the hash of S leads to the same match
    // and seat, so the seat message is sent again. Any other secret leaves the page a watcher.
    if (place->kind == SeatPlace::Kind::Taken && !own.empty()) {
        const auto mine = store_.seatOf(sha256Hex(own));
        if (mine && mine->kind == SeatPlace::Kind::Seat && mine->matchId == id
            && mine->seat == place->seat) {
            tellSeat();
            place->kind = SeatPlace::Kind::Seat;
        }
    }
    room = find(id);
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta o link non valido");
    unseat(client);
    // The pointer from before unseat is not reused: the page may have been leaving this very
    // match. If the room is no longer in memory, find loads it again from the store.
    room = find(id);
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta o link non valido");
    // A watcher gets the side the link points to, but its role is Watcher, so fromSeat refuses
    // what it sends for a seat. The name it gave is dropped.
    if (place->kind == SeatPlace::Kind::Taken) {
        client.send(watchMessage(id));
        logLine("watching id=" + id);
        return sit(client, *room, Client::Role::Watcher, place->seat, event, "");
    }
    logLine("seat joined id=" + id + " seat=" + seatName(place->seat));
    sit(client, *room, Client::Role::Seat, place->seat, event, name);
}

void Lobby::leave(Client& client)
{
    // The steps themselves stay queued and are still written; only the pointer goes, because flush
    // would otherwise answer a client that no longer exists.
    for (Pending& one : pending_)
        if (one.sender == &client)
            one.sender = nullptr;
    if (!client.ticket.empty()) {
        // Removed before the store is asked, so a store failure cannot leave a waiting entry
        // pointing at the gone client. The catch below also makes sure unseat still runs.
        waiting_.erase(client.ticket);
        try {
            store_.cancelWaiting(client.ticket);
        } catch (const StoreError& failure) {
            judgedByStore(failure.what());
        }
        client.ticket.clear();
    }
    unseat(client);
}

Room* Lobby::loaded(const std::string& id)
{
    // Looks in memory only, never in the store. Use it where a match without a room here needs
    // nothing done, and find where the match must be had.
    const auto found = rooms_.find(id);
    return found == rooms_.end() ? nullptr : &found->second;
}

Room* Lobby::find(const std::string& id)
{
    if (Room* room = loaded(id))
        return room;
    auto stored = store_.load(id);
    if (!stored)
        return nullptr;
    Match match = replayStored(*stored);
    // Adding other rooms does not invalidate the returned pointer, since unordered_map keeps its
    // elements in place; erasing this room does. The match was replayed above, while stored still
    // held its letters.
    Room& room = rooms_.try_emplace(id, std::move(*stored), std::move(match)).first->second;
    // The servers with a page on this match say so.
    try {
        // A failed hello is only logged: the room is already loaded and usable.
        store_.publish("hello " + id);
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
    }
    return &room;
}

void Lobby::refresh(Room& room)
{
    // When the store no longer has the match, the room stays as it was.
    if (auto stored = store_.load(room.stored().id))
        room.reload(std::move(*stored));
}

void Lobby::take(Client& client, const std::string& letter, int attempt)
{
    // The round trip that flush measures runs from here until the step is kept, including the wait
    // for the batch.
    const auto started = std::chrono::steady_clock::now();
    Room* room = find(client.matchId);
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta");
    if (!room->open())
        return refuse(client, "match_over", "la partita e' finita");
    const Judgement judged = judgeLetter(room->match(), client.seat, letter);
    if (judged.code != nullptr)
        return refuse(client, judged.code, judged.text);
    // A queued letter is not yet in room->match(), so a second one would be judged on the old
    // position. Until flush clears the flag, further letters are refused.
    if (room->pending)
        return refuse(client, "not_your_turn", "la tua lettera e' gia' in arrivo");
    const StoredMatch& stored = room->stored();
    const MatchState state = judged.last ? MatchState::Over : MatchState::Open;
    // The step names the letters it expects to find and those it leaves: with "AB" stored and "C"
    // played, from "AB" to "ABC". That is how the store can tell that another server was first.
    // The record line is filled only when this letter ends the match.
    queue(Pending {{stored.id, stored.letters, stored.letters + letter, state,
                       judged.last ? friendRecordLine(judged.after, state, std::nullopt) : "",
                       now(), std::nullopt},
        judged.after, &client, client.seat, letter, attempt, started});
}

void Lobby::queue(Pending pending)
{
    if (Room* room = loaded(pending.step.id))
        room->pending = true;
    pending_.push_back(std::move(pending));
    // Without defer the step is written, and any refusal answered, before queue returns. With it,
    // flushAsked_ allows one task for each batch: three letters read together share one flush.
    if (!options_.defer) {
        flush();
    } else if (!flushAsked_) {
        flushAsked_ = true;
        options_.defer([this] { flush(); });
    }
}

void Lobby::resign(Client& client, int attempt)
{
    Room* room = find(client.matchId);
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta");
    if (!room->open())
        return refuse(client, "match_over", "la partita e' finita");
    const StoredMatch& stored = room->stored();
    const Side winner = otherSide(client.seat);
    // The letters are the same before and after, so the step changes only the state and the
    // winner. The empty letter is what tells flush and notKept that this is not a move.
    queue(
        Pending {{stored.id, stored.letters, stored.letters, MatchState::Resigned,
                     friendRecordLine(room->match(), MatchState::Resigned, winner), now(), winner},
            room->match(), &client, client.seat, "", attempt, std::chrono::steady_clock::now()});
}

void Lobby::claim(Client& client, int attempt)
{
    Room* room = find(client.matchId);
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta");
    // Both the letters and the times the seats were last seen may have changed through another
    // server, and the claim is decided on them.
    refresh(*room);
    room = loaded(client.matchId);
    if (room == nullptr || !room->open())
        return refuse(client, "match_over", "la partita e' finita");
    const Side other = otherSide(client.seat);
    const NextMove next = nextMove(room->match());
    // With the default claimAfter of 259200 seconds and the other side last seen at 1000000, a
    // claim at 1200000 is refused (200000 away) and one at 1300000 can pass (300000 away).
    const std::int64_t away = now() - room->stored().seen[Room::index(other)];
    // Only the side whose turn it is can hold the match up, and only while no page of it is
    // there: a page on this server, or one another server said was on.
    if (next.ended || next.side != other || room->here(other) || away < options_.claimAfter)
        return refuse(client, "not_claimable",
            "non puoi ancora chiedere la vittoria: l'altro non e' assente da abbastanza tempo");
    const StoredMatch& stored = room->stored();
    queue(Pending {
        {stored.id, stored.letters, stored.letters, MatchState::Claimed,
            friendRecordLine(room->match(), MatchState::Claimed, client.seat), now(), client.seat},
        room->match(), &client, client.seat, "", attempt, std::chrono::steady_clock::now()});
}

void Lobby::flush()
{
    // Reset before anything else, so that a step queued again by notKept during this run can ask
    // for a new flush.
    flushAsked_ = false;
    // Taken out whole, since notKept may add to pending_ while the loop below is still going
    // through this batch.
    std::vector<Pending> batch = std::exchange(pending_, {});
    if (batch.empty())
        return;
    std::vector<Store::Step> steps;
    for (const Pending& one : batch)
        steps.push_back(one.step);
    std::vector<bool> kept;
    try {
        // Kept before anyone hears of them; a letter is refused when another server added
        // one to its match first.
        kept = store_.advanceAll(steps);
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
        // The failure counts for the whole batch. Each room's flag is cleared, or its seats could
        // send no more letters, and each sender still here is told to try again.
        for (const Pending& one : batch) {
            if (Room* room = loaded(one.step.id))
                room->pending = false;
            if (one.sender != nullptr) {
                // By now ref_ may belong to some later message, so the answer goes out without
                // one.
                ref_.clear();
                refuse(*one.sender, "store_unavailable", "archivio non disponibile: riprova");
            }
        }
        return;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Pending& one = batch[i];
        Room* room = loaded(one.step.id);
        if (room == nullptr)
            continue; // both pages gone: the letter is kept, nobody to tell
        // Cleared before notKept is called: take would otherwise refuse the second try as a letter
        // already on its way.
        room->pending = false;
        if (!kept[i]) {
            notKept(one, *room);
            continue;
        }
        // Read before the room takes the step, hence the +1 in the log: with four letters stored,
        // the new one is pick 5.
        const int pick = static_cast<int>(room->stored().letters.size());
        room->kept(one.step, one.after);
        // An empty letter means a resignation or a claim, which counts neither as a letter nor in
        // the round-trip times.
        if (one.letter.empty()) {
            logLine(std::string("match ") + stateName(one.step.state) + " id=" + one.step.id
                + " by=" + seatName(one.seat));
            continue;
        }
        ++metrics_.letters;
        metrics_.observeRoundTrip(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - one.started).count());
        logLine("letter id=" + one.step.id + " pick=" + std::to_string(pick + 1)
            + " letter=" + one.letter + " seat=" + seatName(one.seat));
        if (one.step.state == MatchState::Over)
            logLine("match over id=" + one.step.id
                + " result=" + resultOf(room->stored(), room->match()).get<std::string>());
    }
    // Matches whose pages all left while their letter was on its way.
    for (const Pending& one : batch)
        dropIfIdle(one.step.id);
}

void Lobby::notKept(const Pending& one, Room& room)
{
    ref_.clear();
    try {
        // The store had a change of the match this server had not seen: read it, and ask
        // once more on the match as it now stands.
        refresh(room);
        // Tested only after the refresh, because the room has to catch up for the pages still in
        // it even when the sender has gone.
        if (one.sender == nullptr)
            return;
        // Attempt 0 comes from the page and 1 from here, so a step is retried once and cannot
        // circle for ever in a busy match.
        if (one.attempt > 0)
            return refuse(*one.sender, room.open() ? "not_your_turn" : "match_over",
                room.open() ? "la partita e' cambiata: riprova" : "la partita e' finita");
        // The second try goes through the full checks again on the refreshed match, so a letter
        // that is no longer legal is refused there with its own reason.
        if (!one.letter.empty())
            return take(*one.sender, one.letter, 1);
        if (one.step.state == MatchState::Resigned)
            return resign(*one.sender, 1);
        claim(*one.sender, 1);
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
        if (one.sender != nullptr)
            refuse(*one.sender, "store_unavailable", "archivio non disponibile: riprova");
    }
}

void Lobby::rematch(Client& client)
{
    Room* room = find(client.matchId);
    if (room == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta");
    // Another server may have ended the match, or taken the other seat's request, since this room
    // was last read.
    refresh(*room);
    room = loaded(client.matchId);
    if (room == nullptr || room->open())
        return refuse(client, "match_open", "la rivincita si chiede a partita finita");
    // The rematch's opener is the seat that did not open this one.
    const StoredMatch fresh = freshMatch(otherSide(room->stored().opener), now());
    const auto asked = store_.askRematch(room->stored().id, client.seat, fresh);
    if (!asked)
        return refuse(client, "match_open", "la rivincita si chiede a partita finita");
    // Copied because reload replaces the stored match that the id is read from.
    const std::string id = room->stored().id;
    room->reload(*asked);
    store_.publish("rematch " + id);
    // A next id means the new match exists and the pages move to it. Until then they only hear who
    // has asked.
    if (!asked->next.empty()) {
        logLine("rematch id=" + id + " next=" + asked->next);
        return moveToRematch(*room, asked->next);
    }
    room->broadcast(rematchMessage(id, asked->rematch, ""));
}

void Lobby::list(Client& client, const Json& secrets)
{
    Json found = Json::array();
    for (const Json& one : secrets) {
        const std::string& secret = one.get_ref<const std::string&>();
        // Each secret gets an entry, in the order asked; a malformed or unknown one keeps "match"
        // null, so the page can tell which to forget.
        Json entry {{"secret", secret}, {"match", nullptr}};
        const auto place = isSecretForm(secret) ? store_.seatOf(sha256Hex(secret)) : std::nullopt;
        // Read straight from the store, without opening a room: listing many matches neither fills
        // rooms_ nor sends a hello to other servers.
        const auto stored = place ? store_.load(place->matchId) : std::nullopt;
        if (stored) {
            const Match match = replayStored(*stored);
            const NextMove next = nextMove(match);
            const bool open = stored->state == MatchState::Open && !next.ended;
            entry["match"] = stored->id;
            // A secret that is a link, free or taken, names no seat of the asker's, so "seat" is
            // null and "your_turn" is false.
            entry["seat"] = place->kind == SeatPlace::Kind::Seat ? Json(seatName(place->seat))
                                                                 : Json(nullptr);
            entry["state"] = stateName(stored->state);
            entry["next"] = open ? Json(seatName(next.side)) : Json(nullptr);
            entry["your_turn"]
                = open && place->kind == SeatPlace::Kind::Seat && next.side == place->seat;
            entry["letters"] = stored->letters.size();
            entry["names"] = {{"player", stored->names[0]}, {"computer", stored->names[1]}};
            entry["result"] = resultOf(*stored, match);
            entry["touched"] = stored->touched;
        }
        found.push_back(std::move(entry));
    }
    client.send(Json {{"type", "matches"}, {"matches", std::move(found)}}.dump());
}

void Lobby::storeChanged(const Store::Change& change)
{
    try {
        if (!change.event.empty())
            return tableEvent(change.event);
        // Uses loaded, not find: a match without a room here has nobody to tell and will be read
        // from the store when a page opens it.
        Room* room = loaded(change.id);
        if (room == nullptr)
            return;
        const auto state = stateNamed(change.state);
        // A letter of ours on its way may meet this one in the store: the store decides.
        if (room->pending || !state || !room->catchUp(change.letters, *state))
            refresh(*room);
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
    }
}

int Lobby::closeAbandoned()
{
    int closed = 0;
    try {
        // One time for the whole pass, so the seats seen, the cutoff and the closings agree. With
        // the default of 604800 seconds, a pass at 2000000 looks for matches untouched since
        // 1395200.
        const std::int64_t at = now();
        // The seats with a page here are seen: an absence counts from a page's last leave.
        std::vector<std::pair<std::string, Side>> seen;
        for (const auto& [id, room] : rooms_)
            for (const Side one : {Side::Player, Side::Computer})
                if (room.pagesOf(one) > 0)
                    seen.emplace_back(id, one);
        if (!seen.empty())
            store_.seatsSeen(seen, at);
        for (const StoredMatch& stale : store_.staleOpen(at - options_.abandonAfter)) {
            const Match match = replayStored(stale);
            // The letters expected are those just read, so a match that moved on in the meantime
            // is not closed, only skipped.
            if (!store_.advance(stale.id, stale.letters, stale.letters, MatchState::Abandoned,
                    friendRecordLine(match, MatchState::Abandoned, std::nullopt), at))
                continue;
            ++closed;
            logLine("match abandoned id=" + stale.id);
            // Handled like news from another server: a room in memory catches up and a match
            // without one is ignored.
            storeChanged(Store::Change {stale.id, "abandoned", stale.letters, ""});
        }
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
    }
    // After a store failure this still counts the matches closed before it.
    return closed;
}

} // namespace travolinde::server
