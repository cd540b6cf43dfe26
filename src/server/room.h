// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One match's room on this server: the match as the store keeps it and as the engine plays it,
// the pages on it (its two seats' and the watchers'), whether a letter of it is on its way to
// the store, each seat's presence, and the messages that tell its pages.

#include "engine/match.h"
#include "server/protocol.h"
#include "server/store.h"

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace travolinde::server {

// A page on the server: one WebSocket connection, or a test's stand-in for one.
class Client {
public:
    virtual ~Client() = default;
    // Queues one message for the page.
    virtual void send(std::string message) = 0;

    enum class Role { None, Seat, Watcher };
    // The match the page is on and as what; no match until it creates, joins or is paired.
    std::string matchId;
    Role role = Role::None;
    Side seat = Side::Player;
    std::string ticket; // while it waits to be paired
    std::optional<RateLimit> rate; // made at its first message
};

// The engine's judgement of a letter, through its match driver: the match after it, or why it
// is refused. Every letter a page asks for goes through here before the store sees it.
struct Judgement {
    const char* code = nullptr; // null when the letter may be taken
    const char* text = nullptr;
    Match after;
    bool last = false; // the letter ends the match
};
Judgement judgeLetter(const Match& match, Side seat, const std::string& letter);

// The position the letters give on a stored deal; throws StoreError for letters the engine
// refuses, which only a damaged store can hold.
Match replayStored(const StoredMatch& stored);

// The record line of a match between two people: the creator holds the "player" side and the
// friend the "computer" side, with level 0 (no computer) and "person" as the player's side. A
// match resigned or claimed is a match left before its end, with who ended it and who won.
std::string friendRecordLine(const Match& match, MatchState state, std::optional<Side> winner);

// A fresh deal between two people with `opener` to start.
StoredMatch freshMatch(Side opener, std::int64_t now);
Match dealtMatch(const StoredMatch& stored);

class Room {
public:
    Room(StoredMatch stored, Match match);

    const StoredMatch& stored() const { return stored_; }
    const Match& match() const { return match_; }
    bool open() const { return stored_.state == MatchState::Open; }

    // The pages.
    void attach(Client& client, Client::Role role, Side seat);
    void detach(Client& client);
    int pagesOf(Side seat) const;
    bool empty() const { return clients_.empty(); }
    const std::vector<Client*>& clients() const { return clients_; }
    void broadcast(const std::string& message) const;

    // A change of the match kept in the store: the letters news or the end told to the pages.
    void kept(const Store::Step& step, const Match& after);
    // Brings the match to `letters` and `state` as another server left them; false when they
    // do not continue the letters known here, or when the change needs the store's whole row.
    bool catchUp(const std::string& letters, MatchState state);
    // The store's whole row, told to the pages as the news or positions it brings.
    void reload(StoredMatch stored);
    void setName(Side seat, const std::string& name);
    void setSeen(Side seat, std::int64_t at) { stored_.seen[index(seat)] = at; }

    // What a page hears.
    std::string position(const Client& client, std::int64_t claimAfter) const;
    std::string letterNews(int pick) const;
    std::string endNews() const;
    std::string presenceNews(Side seat, const char* event) const;

    // Presence: the other side told when a seat's pages come and go. A seat is here while a
    // page of it is on this server or another; the last page's close waits out a grace period
    // (a reload) before the seat counts as gone.
    struct Presence {
        bool told = false; // the pages were told the seat is here
        int grace = 0; // counts the grace periods begun, so a stale one does nothing
        bool waiting = false; // a grace period is running
        // The servers with a page of the seat, and when each last said so.
        std::map<std::string, std::chrono::steady_clock::time_point> elsewhere;
    };
    Presence& presence(Side seat) { return presence_[index(seat)]; }
    bool here(Side seat) const
    {
        return pagesOf(seat) > 0 || !presence_[index(seat)].elsewhere.empty();
    }

    bool pending = false; // a letter judged and on its way to the store

    static int index(Side seat) { return seat == Side::Player ? 0 : 1; }

private:
    StoredMatch stored_;
    Match match_;
    std::vector<Client*> clients_;
    std::array<Presence, 2> presence_ {};
};

// A result on the wire: the winning seat, "draw", "abandoned", or null while the match is open.
Json resultOf(const StoredMatch& stored, const Match& match);

} // namespace travolinde::server
