// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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
    std::string state = "open"; // "open", "over" or "abandoned"
    std::int64_t touched = 0; // seconds since the epoch of the last change
};

// Where a seat's secret leads: its match and its side.
struct SeatPlace {
    std::string matchId;
    Side seat = Side::Player;
};

// The matches, each seat's secret by its hash only, and the record of each closed match.
// Every change is one transaction; a letter is kept only if the letters before it are still
// those the caller judged it on, so two servers on one database never both add a letter.
class Store {
public:
    virtual ~Store() = default;

    // A new match and the hashes of its two seats' secrets.
    virtual void create(
        const StoredMatch& match, const std::string& playerHash, const std::string& computerHash)
        = 0;
    virtual std::optional<StoredMatch> load(const std::string& id) = 0;
    virtual std::optional<SeatPlace> seatOf(const std::string& hash) = 0;
    // One change of a match's letters: `before` replaced with `after`, and its state, when the
    // match is open and its letters are still `before`; `record` (a record's line) is kept when
    // the match closes.
    struct Step {
        std::string id, before, after, state, record;
        std::int64_t now = 0;
    };
    // The steps in one transaction, so that letters arriving together cost one sync of the
    // disk. For each, whether it was kept: false when another change came first. A failure
    // throws and keeps none of them.
    virtual std::vector<bool> advanceAll(const std::vector<Step>& steps) = 0;
    bool advance(const std::string& id, const std::string& before, const std::string& after,
        const std::string& state, const std::string& record, std::int64_t now)
    {
        return advanceAll({Step {id, before, after, state, record, now}}).front();
    }
    // Open matches untouched since `cutoff`.
    virtual std::vector<StoredMatch> staleOpen(std::int64_t cutoff) = 0;
    // The record lines of every closed match, oldest first.
    virtual std::vector<std::string> records() = 0;
    // Answers when the store can be reached.
    virtual void ping() = 0;

    // Letters taken through other servers on the same database: a descriptor that turns
    // readable when some arrive (-1 for a store only one server uses), and what they changed:
    // each match's letters and state as the change left them.
    struct Change {
        std::string id, state, letters;
    };
    virtual int changesDescriptor() { return -1; }
    virtual std::vector<Change> takeChanges() { return {}; }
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
