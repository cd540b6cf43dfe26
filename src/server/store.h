// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"
#include "server/protocol.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace travolinde::server {

// A store that failed: a query refused, a file or a database out of reach. Nothing the
// failed call meant to write is kept.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A match as the store keeps it: the deal, the opener and every letter taken, in order. The
// engine replays the letters to get the position; the store never judges one.
struct StoredMatch {
    std::string id;
    LetterCells cells {};
    Side opener = Side::Player;
    std::string letters;
    MatchState state = MatchState::Open;
    std::optional<Side> winner; // of a match resigned or claimed
    std::int64_t touched = 0; // seconds since the epoch of the last change
    // Each seat by its side: the name its page gave (empty for none), and when a page of it
    // was last seen (its first join, its last leave, or the hourly look at the pages here).
    std::array<std::string, 2> names;
    std::array<std::int64_t, 2> seen {};
    int rematch = 0; // the seats that asked for a rematch: bit 0 player, bit 1 computer
    std::string next; // the rematch's match once both asked
};

// What a secret's hash stands for: a seat of a match, or a friend's link that gives the seat
// to the first page to open it (`link`), or a link already taken (`taken`), which shows the
// match to watch.
struct SeatPlace {
    enum class Kind { Seat, Link, Taken };
    std::string matchId;
    Side seat = Side::Player;
    Kind kind = Kind::Seat;
};

// A page waiting to be paired: a ticket of its own, the server it waits on, the hash of the
// secret its seat will have, its name.
struct Waiting {
    std::string ticket, server, hash, name;
};

// The matches, each seat's secret by its hash only, the record of each closed match and the
// pages waiting to be paired. Every change is one transaction; a letter is kept only if the
// letters before it are still those the caller judged it on, so two servers on one database
// never both add a letter.
class Store {
public:
    virtual ~Store() = default;

    // A new match with the hashes of its player seat and of the computer's: a seat, or the
    // friend's link (`computerIsLink`).
    virtual void create(const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash, bool computerIsLink)
        = 0;
    virtual std::optional<StoredMatch> load(const std::string& id) = 0;
    virtual std::optional<SeatPlace> seatOf(const std::string& hash) = 0;
    // The friend's link taken: true for the one page that takes it (its seat then answers to
    // `seatHash`); false when the link was taken first, by this server or another.
    virtual bool takeLink(const std::string& linkHash, const std::string& seatHash) = 0;

    // One change of a match's letters: `before` replaced with `after`, and its state, when the
    // match is open and its letters are still `before`; `record` (a record's line) is kept when
    // the match closes.
    struct Step {
        std::string id, before, after;
        MatchState state = MatchState::Open;
        std::string record;
        std::int64_t now = 0;
        std::optional<Side> winner;
    };
    // The steps in one transaction, so that letters arriving together cost one sync of the
    // disk. For each, whether it was kept: false when another change came first. A failure
    // throws and keeps none of them.
    virtual std::vector<bool> advanceAll(const std::vector<Step>& steps) = 0;
    bool advance(const Step& step) { return advanceAll({step}).front(); }
    bool advance(const std::string& id, const std::string& before, const std::string& after,
        MatchState state, const std::string& record, std::int64_t now)
    {
        return advance(Step {id, before, after, state, record, now, std::nullopt});
    }

    // A seat's name and when its page was last seen; an empty name leaves the name kept.
    virtual void seatSeen(
        const std::string& id, Side seat, const std::string& name, std::int64_t now)
        = 0;
    // Many seats seen at once, in one transaction: the hourly note of the pages still there.
    virtual void seatsSeen(const std::vector<std::pair<std::string, Side>>& seats, std::int64_t now)
        = 0;
    // A seat of a closed match asks for a rematch. Once both seats have asked, `fresh` is kept
    // as the match that follows, and both seats' secrets (and the link) lead to it. Returns the
    // match as it then stands, with `next` set once the rematch exists; nullopt when the match
    // is unknown or still open.
    virtual std::optional<StoredMatch> askRematch(
        const std::string& id, Side seat, const StoredMatch& fresh)
        = 0;

    // A page asks to be paired. When another page waits (on any server on this store, and
    // seen since `aliveSince`), both are taken out of the queue and `fresh` is kept with the
    // one that waited in the player seat and `me` in the computer's: the one that waited is
    // returned. Otherwise `me` waits and nullopt is returned. One pairing at a time over the
    // whole store, so two pages asking at once on two servers are paired with each other.
    virtual std::optional<Waiting> pair(
        const Waiting& me, const StoredMatch& fresh, std::int64_t now, std::int64_t aliveSince)
        = 0;
    // Takes a waiting page out of the queue; false when it was paired first.
    virtual bool cancelWaiting(const std::string& ticket) = 0;
    // The server's waiting pages are still there.
    virtual void waitingSeen(const std::string& server, std::int64_t now) = 0;
    // A server starts: the pages that waited on a store only one server uses are gone. A
    // store of several servers leaves them to age out unseen.
    virtual void forgetWaiting() { }

    // Open matches untouched since `cutoff`.
    virtual std::vector<StoredMatch> staleOpen(std::int64_t cutoff) = 0;
    // The record lines of every closed match, oldest first.
    virtual std::vector<std::string> records() = 0;
    // Answers when the store can be reached.
    virtual void ping() = 0;
    // How the store keeps what it commits, as its own settings name it (SQLite: journal_mode
    // and synchronous of the connection the store writes through).
    virtual std::vector<std::pair<std::string, std::string>> durability() { return {}; }

    // What other servers on the same database did: a descriptor that turns readable when
    // news arrives (-1 for a store only one server uses), and the news. A letter's news gives
    // the match's letters and state as the change left them; any other news (`event` not
    // empty) is one of the table's: a seat's presence, a rematch, a pairing.
    struct Change {
        std::string id, state, letters;
        std::string event; // empty for letters; else words separated by spaces
    };
    virtual int changesDescriptor() { return -1; }
    virtual std::vector<Change> takeChanges() { return {}; }
    // Tells the other servers of a table's event; nothing on a store only one server uses.
    virtual void publish(const std::string& event) { (void)event; }
    // This server among those on the store.
    virtual std::string serverId() const { return "local"; }
};

// A SQLite file, made with its tables if missing.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

// A PostgreSQL database given by a connection string (postgresql://... or key=value pairs);
// null when the program was built without libpqxx.
std::unique_ptr<Store> openPostgresStore(const std::string& connection);

// The store `where` names: a PostgreSQL connection string, else a SQLite file's path.
std::unique_ptr<Store> openStore(const std::string& where);

// The deal's cells as stored: "row,col" pairs, A first, separated by spaces; and back.
std::string cellsText(const LetterCells& cells);
std::optional<LetterCells> parseCells(const std::string& text);

} // namespace travolinde::server
