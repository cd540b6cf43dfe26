// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"
#include "server/metrics.h"
#include "server/store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace travolinde::server {

// A page on the server: one WebSocket connection, or a test's stand-in for one.
class Client {
public:
    virtual ~Client() = default;
    // Queues one message for the page.
    virtual void send(std::string message) = 0;

    // The match and seat the page holds; no match until it creates or joins one.
    std::string matchId;
    Side seat = Side::Player;
    // The rate limit's bucket of messages.
    double tokens = -1; // full at the first message
    std::chrono::steady_clock::time_point refilled {};
};

struct LobbyOptions {
    std::size_t maxMessage = 1024; // bytes; a longer message is refused
    double rate = 20; // messages a second a connection may send, on average
    double burst = 40; // and at once
    std::int64_t abandonAfter = 7 * 24 * 3600; // seconds untouched before an open match closes
    std::function<std::int64_t()> clock; // seconds since the epoch; the system's when empty
    // Runs a task once the messages already read are handled: the letters they bring are then
    // kept in one transaction. Without it each letter is kept at once.
    std::function<void(std::function<void()>)> defer;
};

// The matches between two people: reads each page's messages, has the engine judge every
// letter, keeps it in the store before either page hears of it, and tells both pages.
class Lobby {
public:
    Lobby(Store& store, Metrics& metrics, LobbyOptions options);

    // One text message from `client`; every answer goes through the clients' send.
    void receive(Client& client, std::string_view message);
    // A message that was not text: refused like a malformed one.
    void refuseBinary(Client& client);
    // The client's connection is gone.
    void leave(Client& client);
    // A match changed in the store through another server: its pages here hear of it, from
    // the change itself when it continues the letters known here, else from the store.
    void storeChanged(const Store::Change& change);
    // Closes as abandoned the open matches untouched for the set time; how many.
    int closeAbandoned();

    std::int64_t openMatches() const { return static_cast<std::int64_t>(live_.size()); }

private:
    struct Live {
        StoredMatch stored;
        Match match;
        std::vector<Client*> clients;
        bool pending = false; // a letter judged and on its way to the store
    };

    // A letter judged and waiting for its transaction.
    struct Pending {
        Store::Step step;
        Match after;
        Client* sender; // null once its page has gone
        Side seat;
        std::string letter;
        int attempt;
        std::chrono::steady_clock::time_point started;
    };

    void create(Client& client, const std::string& starts);
    void join(Client& client, const std::string& secret);
    void take(Client& client, const std::string& letter, const std::string* matchNamed,
        const std::string* seatNamed, int attempt);
    // Keeps the waiting letters in one transaction, then tells the pages.
    void flush();
    void refuse(Client& client, const char* code, const char* message);
    bool allowed(Client& client);
    void attach(Client& client, Live& live, Side seat);
    // The match held in memory, loaded from the store the first time; null when unknown.
    Live* find(const std::string& id);
    // The store's copy of a match held in memory: the letters taken elsewhere sent to the
    // pages here, one by one.
    void refresh(Live& live);
    // Brings the match held in memory to `letters` and `state`; false when they do not
    // continue the letters known here.
    bool catchUp(Live& live, const std::string& letters, const std::string& state);
    std::string position(const Live& live, Side seat) const;
    std::string letterNews(const Live& live, int pick) const;
    void broadcast(Live& live, const std::string& message);
    std::int64_t now() const;

    Store& store_;
    Metrics& metrics_;
    LobbyOptions options_;
    std::unordered_map<std::string, Live> live_;
    std::vector<Pending> pending_;
    bool flushAsked_ = false;
    std::string ref_; // the "ref" of the message being answered, echoed in errors
};

// The record line of a match between two people: the creator holds the "player" side and the
// friend the "computer" side, with level 0 (no computer) and "person" as the player's side.
std::string friendRecordLine(const Match& match, bool abandoned);

// The position the letters give on a stored deal; throws StoreError for letters the engine
// refuses, which only a damaged store can hold.
Match replayStored(const StoredMatch& stored);

} // namespace travolinde::server
