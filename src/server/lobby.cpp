// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/lobby.h"

#include "engine/match_record.h"
#include "engine/replay.h"
#include "engine/result.h"
#include "engine/rules.h"
#include "platform/seeds.h"
#include "server/secrets.h"
#include "server/sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace travolinde::server {

namespace {

using Json = nlohmann::json;

const char* seatName(Side side)
{
    return sideName(side);
}

Json totalsOf(const Match& match)
{
    return Json {{"player", match.player().total}, {"computer", match.computer().total}};
}

// The result of a closed match, or null while it is open.
Json resultJson(const StoredMatch& stored, const Match& match)
{
    if (stored.state == "abandoned")
        return "abandoned";
    if (stored.state != "over")
        return nullptr;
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

// The seat asked for the next letter, or null once the match is closed.
Json nextJson(const StoredMatch& stored, const Match& match)
{
    const NextMove next = nextMove(match);
    if (stored.state != "open" || next.ended)
        return nullptr;
    return seatName(next.side);
}

} // namespace

Match replayStored(const StoredMatch& stored)
{
    try {
        return replayLetters(stored.cells, 0, stored.opener, stored.letters);
    } catch (const std::invalid_argument& refused) {
        throw StoreError(
            "match " + stored.id + " holds letters the rules refuse: " + refused.what());
    }
}

std::string friendRecordLine(const Match& match, bool abandoned)
{
    MatchRecord record = recordOf(match, abandoned);
    record.level = 0;
    record.opponent = "person";
    return recordLine(record);
}

Lobby::Lobby(Store& store, Metrics& metrics, LobbyOptions options)
    : store_(store)
    , metrics_(metrics)
    , options_(std::move(options))
{
}

std::int64_t Lobby::now() const
{
    return options_.clock ? options_.clock() : static_cast<std::int64_t>(std::time(nullptr));
}

bool Lobby::allowed(Client& client)
{
    const auto at = std::chrono::steady_clock::now();
    if (client.tokens < 0) {
        client.tokens = options_.burst;
    } else {
        const double elapsed = std::chrono::duration<double>(at - client.refilled).count();
        client.tokens = std::min(options_.burst, client.tokens + elapsed * options_.rate);
    }
    client.refilled = at;
    if (client.tokens < 1)
        return false;
    client.tokens -= 1;
    return true;
}

void Lobby::refuse(Client& client, const char* code, const char* message)
{
    ++metrics_.refused;
    Json error = {{"type", "error"}, {"code", code}, {"message", message}};
    if (!ref_.empty())
        error["ref"] = Json::parse(ref_);
    client.send(error.dump());
}

void Lobby::refuseBinary(Client& client)
{
    ref_.clear();
    if (!allowed(client))
        return refuse(client, "rate_limited", "troppi messaggi: rallenta");
    refuse(client, "malformed",
        "messaggio non valido: serve un oggetto JSON in un messaggio di testo");
}

void Lobby::receive(Client& client, std::string_view message)
{
    ref_.clear();
    if (!allowed(client))
        return refuse(client, "rate_limited", "troppi messaggi: rallenta");
    if (message.size() > options_.maxMessage)
        return refuse(client, "too_large", "messaggio troppo lungo");
    Json parsed = Json::parse(message.begin(), message.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return refuse(client, "malformed", "messaggio non valido: serve un oggetto JSON");
    // A page's own tag for the message, a short string or a number, echoed in an error.
    if (const auto ref = parsed.find("ref"); ref != parsed.end()) {
        if ((ref->is_string() && ref->get_ref<const std::string&>().size() <= 64)
            || ref->is_number_integer())
            ref_ = ref->dump();
        else
            return refuse(client, "bad_field", "campo \"ref\" non valido");
    }
    const auto type = parsed.find("type");
    if (type == parsed.end() || !type->is_string())
        return refuse(client, "malformed", "messaggio senza \"type\"");
    const std::string& kind = type->get_ref<const std::string&>();
    auto text = [&](const char* name) -> const std::string* {
        const auto field = parsed.find(name);
        return field != parsed.end() && field->is_string() ? &field->get_ref<const std::string&>()
                                                           : nullptr;
    };
    auto given = [&](const char* name) { return parsed.contains(name); };
    try {
        if (kind == "create") {
            const std::string* starts = text("starts");
            if (starts == nullptr
                || (*starts != "me" && *starts != "friend" && *starts != "random"))
                return refuse(client, "bad_field",
                    "campo \"starts\" mancante o non valido (me, friend o random)");
            return create(client, *starts);
        }
        if (kind == "join") {
            const std::string* secret = text("secret");
            if (secret == nullptr)
                return refuse(client, "bad_field", "campo \"secret\" mancante");
            return join(client, *secret);
        }
        if (kind == "take") {
            const std::string* letter = text("letter");
            if (letter == nullptr)
                return refuse(client, "bad_field", "campo \"letter\" mancante");
            if ((given("match") && text("match") == nullptr)
                || (given("seat") && text("seat") == nullptr))
                return refuse(client, "bad_field", "campo \"match\" o \"seat\" non valido");
            return take(client, *letter, text("match"), text("seat"), 0);
        }
    } catch (const StoreError& failure) {
        ++metrics_.storeErrors;
        logLine(std::string("store error: ") + failure.what());
        return refuse(client, "store_unavailable", "archivio non disponibile: riprova");
    }
    refuse(client, "unknown_type", "tipo di messaggio sconosciuto");
}

void Lobby::create(Client& client, const std::string& starts)
{
    const Side opener = starts == "me" ? Side::Player
        : starts == "friend"           ? Side::Computer
        : (randomNumber() & 1) == 0    ? Side::Player
                                       : Side::Computer;
    // The deal as the arena makes one: the engine's draw on a seeded generator, the seed from
    // the system's random source.
    SeededRandom random(randomNumber());
    const Match match = dealMatch(random, 0, opener);
    StoredMatch stored;
    stored.id = randomHex(8);
    stored.cells = letterCells(match);
    stored.opener = opener;
    stored.touched = now();
    const std::string mine = newSecret();
    const std::string friendSecret = newSecret();
    store_.create(stored, sha256Hex(mine), sha256Hex(friendSecret));
    ++metrics_.matchesCreated;
    logLine("match created id=" + stored.id + " opener=" + seatName(opener) + " starts=" + starts);
    client.send(Json {{"type", "created"}, {"match", stored.id}, {"seat", "player"},
        {"secret", mine}, {"friend_secret", friendSecret}}
                    .dump());
    Live& live = live_[stored.id];
    live.stored = stored;
    live.match = match;
    attach(client, live, Side::Player);
}

void Lobby::join(Client& client, const std::string& secret)
{
    if (!isSecretForm(secret))
        return refuse(client, "unknown_match", "partita sconosciuta o link non valido");
    const auto place = store_.seatOf(sha256Hex(secret));
    Live* live = place ? find(place->matchId) : nullptr;
    if (live == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta o link non valido");
    // Another server may have taken letters since this one last looked.
    refresh(*live);
    logLine("seat joined id=" + place->matchId + " seat=" + seatName(place->seat));
    attach(client, *live, place->seat);
}

void Lobby::attach(Client& client, Live& live, Side seat)
{
    if (!client.matchId.empty() && (client.matchId != live.stored.id || client.seat != seat))
        leave(client);
    if (client.matchId.empty()) {
        client.matchId = live.stored.id;
        client.seat = seat;
        live.clients.push_back(&client);
    }
    client.send(position(live, seat));
}

void Lobby::leave(Client& client)
{
    for (Pending& one : pending_)
        if (one.sender == &client)
            one.sender = nullptr;
    if (client.matchId.empty())
        return;
    const auto found = live_.find(client.matchId);
    client.matchId.clear();
    if (found == live_.end())
        return;
    auto& clients = found->second.clients;
    clients.erase(std::remove(clients.begin(), clients.end(), &client), clients.end());
    // A match nobody watches here lives in the store only, until a page comes back.
    if (clients.empty() && !found->second.pending)
        live_.erase(found);
}

Lobby::Live* Lobby::find(const std::string& id)
{
    if (const auto found = live_.find(id); found != live_.end())
        return &found->second;
    auto stored = store_.load(id);
    if (!stored)
        return nullptr;
    Match match = replayStored(*stored);
    Live& live = live_[id];
    live.stored = std::move(*stored);
    live.match = match;
    return &live;
}

void Lobby::take(Client& client, const std::string& letter, const std::string* matchNamed,
    const std::string* seatNamed, int attempt)
{
    const auto started = std::chrono::steady_clock::now();
    if (client.matchId.empty())
        return refuse(client, "not_joined", "nessuna partita: creane una o entra con il link");
    if (matchNamed != nullptr && *matchNamed != client.matchId)
        return refuse(client, "wrong_match", "il messaggio nomina un'altra partita");
    if (seatNamed != nullptr && *seatNamed != seatName(client.seat))
        return refuse(client, "wrong_seat", "il posto indicato non e' il tuo");
    const int index = letter.size() == 1 ? letterIndex(letter[0]) : -1;
    if (index < 0)
        return refuse(client, "bad_letter", "lettera non valida: serve una maiuscola da A a Z");
    Live* live = find(client.matchId);
    if (live == nullptr)
        return refuse(client, "unknown_match", "partita sconosciuta");
    if (live->stored.state != "open")
        return refuse(client, "match_over", "la partita e' finita");
    const NextMove next = nextMove(live->match);
    if (next.ended)
        return refuse(client, "match_over", "la partita e' finita");
    if (next.side != client.seat)
        return refuse(client, "not_your_turn", "non e' il tuo turno");
    if (!isLegal(live->match, index))
        return refuse(client, "letter_taken", "lettera gia' presa");

    if (live->pending)
        return refuse(client, "not_your_turn", "la tua lettera e' gia' in arrivo");
    Match after = live->match;
    playLetter(after, index);
    const bool over = nextMove(after).ended;
    Pending waiting {{live->stored.id, live->stored.letters, live->stored.letters + letter,
                         over ? "over" : "open", over ? friendRecordLine(after, false) : "", now()},
        after, &client, client.seat, letter, attempt, started};
    live->pending = true;
    pending_.push_back(std::move(waiting));
    if (!options_.defer) {
        flush();
    } else if (!flushAsked_) {
        flushAsked_ = true;
        options_.defer([this] { flush(); });
    }
}

void Lobby::flush()
{
    flushAsked_ = false;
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
        ++metrics_.storeErrors;
        logLine(std::string("store error: ") + failure.what());
        for (const Pending& one : batch) {
            if (const auto found = live_.find(one.step.id); found != live_.end())
                found->second.pending = false;
            if (one.sender != nullptr) {
                ref_.clear();
                refuse(*one.sender, "store_unavailable", "archivio non disponibile: riprova");
            }
        }
        return;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Pending& one = batch[i];
        const auto found = live_.find(one.step.id);
        if (found == live_.end())
            continue; // both pages gone: the letter is kept, nobody to tell
        Live& live = found->second;
        live.pending = false;
        if (!kept[i]) {
            ref_.clear();
            try {
                refresh(live);
                if (one.sender != nullptr && one.attempt == 0)
                    take(*one.sender, one.letter, nullptr, nullptr, 1);
                else if (one.sender != nullptr)
                    refuse(*one.sender, "not_your_turn", "la partita e' cambiata: riprova");
            } catch (const StoreError& failure) {
                ++metrics_.storeErrors;
                logLine(std::string("store error: ") + failure.what());
                if (one.sender != nullptr)
                    refuse(*one.sender, "store_unavailable", "archivio non disponibile: riprova");
            }
            continue;
        }
        const int pick = static_cast<int>(live.stored.letters.size());
        live.match = one.after;
        live.stored.letters = one.step.after;
        live.stored.state = one.step.state;
        live.stored.touched = one.step.now;
        ++metrics_.letters;
        broadcast(live, letterNews(live, pick));
        metrics_.observeRoundTrip(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - one.started).count());
        logLine("letter id=" + live.stored.id + " pick=" + std::to_string(pick + 1)
            + " letter=" + one.letter + " seat=" + seatName(one.seat));
        if (one.step.state == "over")
            logLine("match over id=" + live.stored.id
                + " result=" + resultJson(live.stored, live.match).get<std::string>());
    }
    // Matches whose pages all left while their letter was on its way.
    for (const Pending& one : batch)
        if (const auto found = live_.find(one.step.id);
            found != live_.end() && found->second.clients.empty() && !found->second.pending)
            live_.erase(found);
}

bool Lobby::catchUp(Live& live, const std::string& letters, const std::string& state)
{
    const std::string known = live.stored.letters;
    if (letters.size() < known.size() || !letters.starts_with(known))
        return false;
    const bool wasOpen = live.stored.state == "open";
    for (std::size_t pick = known.size(); pick < letters.size(); ++pick) {
        const int index = letterIndex(letters[pick]);
        if (!isLegal(live.match, index))
            throw StoreError("match " + live.stored.id + " holds a letter the rules refuse");
        playLetter(live.match, index);
        live.stored.letters += letters[pick];
        if (pick + 1 == letters.size())
            live.stored.state = state;
        broadcast(live, letterNews(live, static_cast<int>(pick)));
    }
    live.stored.state = state;
    if (wasOpen && state == "abandoned")
        for (Client* client : live.clients)
            client->send(position(live, client->seat));
    return true;
}

void Lobby::refresh(Live& live)
{
    auto stored = store_.load(live.stored.id);
    if (!stored)
        return;
    if (catchUp(live, stored->letters, stored->state)) {
        live.stored.touched = stored->touched;
        return;
    }
    // Letters that do not continue ours: only a store rewritten by hand does that.
    live.match = replayStored(*stored);
    live.stored = *stored;
    for (Client* client : live.clients)
        client->send(position(live, client->seat));
}

void Lobby::storeChanged(const Store::Change& change)
{
    const auto found = live_.find(change.id);
    if (found == live_.end())
        return;
    try {
        // A letter of ours on its way may meet this one in the store: the store decides.
        if (found->second.pending || !catchUp(found->second, change.letters, change.state))
            refresh(found->second);
    } catch (const StoreError& failure) {
        ++metrics_.storeErrors;
        logLine(std::string("store error: ") + failure.what());
    }
}

int Lobby::closeAbandoned()
{
    int closed = 0;
    try {
        const std::int64_t at = now();
        for (const StoredMatch& stale : store_.staleOpen(at - options_.abandonAfter)) {
            const Match match = replayStored(stale);
            if (!store_.advance(stale.id, stale.letters, stale.letters, "abandoned",
                    friendRecordLine(match, true), at))
                continue;
            ++closed;
            logLine("match abandoned id=" + stale.id);
            storeChanged(Store::Change {stale.id, "abandoned", stale.letters});
        }
    } catch (const StoreError& failure) {
        ++metrics_.storeErrors;
        logLine(std::string("store error: ") + failure.what());
    }
    return closed;
}

void Lobby::broadcast(Live& live, const std::string& message)
{
    for (Client* client : live.clients)
        client->send(message);
}

std::string Lobby::position(const Live& live, Side seat) const
{
    Json cells = Json::array();
    for (const Cell& cell : live.stored.cells)
        cells.push_back({cell.row, cell.col});
    return Json {{"type", "position"}, {"match", live.stored.id}, {"seat", seatName(seat)},
        {"opener", seatName(live.stored.opener)}, {"cells", std::move(cells)},
        {"letters", live.stored.letters}, {"totals", totalsOf(live.match)},
        {"next", nextJson(live.stored, live.match)}, {"state", live.stored.state},
        {"result", resultJson(live.stored, live.match)}}
        .dump();
}

std::string Lobby::letterNews(const Live& live, int pick) const
{
    const std::string letters = live.stored.letters;
    const Side side = pick % 2 == 0 ? live.stored.opener : otherSide(live.stored.opener);
    return Json {{"type", "letter"}, {"match", live.stored.id}, {"pick", pick},
        {"letter", std::string(1, letters[static_cast<std::size_t>(pick)])},
        {"side", seatName(side)}, {"totals", totalsOf(live.match)},
        {"next", nextJson(live.stored, live.match)}, {"state", live.stored.state},
        {"result", resultJson(live.stored, live.match)}}
        .dump();
}

} // namespace travolinde::server
