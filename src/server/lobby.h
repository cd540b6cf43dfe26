// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/metrics.h"
#include "server/protocol.h"
#include "server/room.h"
#include "server/store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace travolinde::server {

struct LobbyOptions {
    std::size_t maxMessage = 1024; // bytes; a longer message is refused
    double rate = 20; // messages a second a connection may send, on average
    double burst = 40; // and at once
    std::int64_t abandonAfter = 7 * 24 * 3600; // seconds untouched before an open match closes
    // Seconds a seat to move may be away before the other seat may claim the win.
    std::int64_t claimAfter = 3 * 24 * 3600;
    // Seconds a seat's last page may be gone before the other side hears it left: a reload
    // comes back within it and nobody is told.
    double presenceGrace = 5;
    std::function<std::int64_t()> clock; // seconds since the epoch; the system's when empty
    // Runs a task once the messages already read are handled: the letters they bring are then
    // kept in one transaction. Without it each letter is kept at once.
    std::function<void(std::function<void()>)> defer;
    // Runs a task after so many seconds, on the thread of the lobby. Without it, the grace
    // periods and the waiting pages' heartbeat never end on their own (a test runs them).
    std::function<void(double, std::function<void()>)> after;
};

// The matches between two people: the rooms of the matches with pages here, the pages waiting
// to be paired, and the store behind them (lobby.cpp: the messages, the letters and the
// store; lobby_presence.cpp: the pages at their seats and the news of other servers;
// lobby_pairing.cpp: "Gioca con chiunque"). Reads each page's message, has the engine judge
// every letter, keeps it in the store before either page hears of it, and tells the pages.
class Lobby {
public:
    Lobby(Store& store, Metrics& metrics, LobbyOptions options);

    // One text message from `client`; every answer goes through the clients' send.
    void receive(Client& client, std::string_view message);
    // A message that was not text: refused like a malformed one.
    void refuseBinary(Client& client);
    // The client's connection is gone.
    void leave(Client& client);
    // News from another server on the same store: a match's letters, or a table's event.
    void storeChanged(const Store::Change& change);
    // Closes as abandoned the open matches untouched for the set time; how many. Also notes
    // in the store that the seats with a page here are still seen.
    int closeAbandoned();

    std::int64_t openMatches() const { return static_cast<std::int64_t>(rooms_.size()); }

private:
    // A letter (or a resignation, or a claim) judged and waiting for its transaction.
    struct Pending {
        Store::Step step;
        Match after;
        Client* sender; // null once its page has gone
        Side seat;
        std::string letter;
        int attempt;
        std::chrono::steady_clock::time_point started;
    };
    // A page of this server waiting to be paired, and the secret its seat will have.
    struct Waiter {
        Client* client;
        std::string secret;
    };

    void dispatch(Client& client, const Incoming& in);
    // A message a seat sends about its match (take, resign, claim, rematch): true when the
    // page holds a seat of the match (and the seat) the message names, if it names them;
    // else the page is told why not.
    bool fromSeat(Client& client, const Incoming& in);
    void create(Client& client, const std::string& starts, const std::string& name);
    void join(
        Client& client, const std::string& secret, const std::string& name, const std::string& own);
    void take(Client& client, const std::string& letter, int attempt);
    void resign(Client& client, int attempt = 0);
    void claim(Client& client, int attempt = 0);
    void rematch(Client& client);
    void list(Client& client, const Json& secrets);
    void pair(Client& client, const std::string& name);
    void cancelPair(Client& client);
    void flush();
    // A step the store refused (another change came first): asked again once on the match as
    // the store has it, else the sender is told.
    void notKept(const Pending& one, Room& room);
    void queue(Pending pending);
    void refuse(Client& client, const char* code, const char* text);
    // A name field: empty when none, nullopt when it is not a valid name.
    std::optional<std::string> nameField(const Incoming& in);

    // The page on a seat (or watching): told the whole position and the other side's presence.
    void sit(Client& client, Room& room, Client::Role role, Side seat, const char* event,
        const std::string& name);
    void unseat(Client& client);
    void seatHere(Room& room, Side seat, const char* event, bool tellOthers);
    void graceOver(const std::string& id, Side seat, int grace);
    void tableEvent(const std::string& event);
    void moveToRematch(Room& room, const std::string& next);
    void paired(const std::string& ticket, const std::string& matchId);
    void heartbeat();
    // Every few seconds, on a store several servers share: this server's seats with a page
    // said to the others, and the seats of servers that went quiet told gone.
    void presenceBeat();
    double beatSeconds() const;

    // The room of a match, loaded from the store the first time; null when unknown.
    Room* find(const std::string& id);
    Room* loaded(const std::string& id);
    void dropIfIdle(const std::string& id);
    void refresh(Room& room);
    std::int64_t now() const;
    bool judgedByStore(const char* what);

    Store& store_;
    Metrics& metrics_;
    LobbyOptions options_;
    std::unordered_map<std::string, Room> rooms_;
    std::unordered_map<std::string, Waiter> waiting_; // by ticket
    std::vector<Pending> pending_;
    bool flushAsked_ = false;
    bool beating_ = false;
    std::string ref_; // the "ref" of the message being answered, echoed in errors
};

} // namespace travolinde::server
