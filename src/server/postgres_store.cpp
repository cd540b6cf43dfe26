// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/secrets.h"
#include "server/store.h"

#include <pqxx/pqxx>

namespace travolinde::server {

namespace {

// The channel every server of one database listens on: a letter's news names its match and
// the server that wrote it.
constexpr const char* kChannel = "travolinde_letters";

class PostgresStore;

class Listener final : public pqxx::notification_receiver {
public:
    Listener(
        pqxx::connection_base& connection, std::string self, std::vector<Store::Change>& changes)
        : pqxx::notification_receiver(connection, kChannel)
        , self_(std::move(self))
        , changes_(changes)
    {
    }
    // The payload: the match, the server that wrote it, the state and the letters, separated
    // by spaces (the letters last, empty before the first).
    void operator()(const std::string& payload, int) override
    {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t space = payload.find(' ', from);
            if (space == std::string::npos)
                return;
            parts.push_back(payload.substr(from, space - from));
            from = space + 1;
        }
        // Our own news: this server told its pages already.
        if (parts[1] == self_)
            return;
        changes_.push_back(Store::Change {parts[0], parts[2], payload.substr(from)});
    }

private:
    std::string self_;
    std::vector<Store::Change>& changes_;
};

// Runs `work`, turning every failure of the database into a StoreError.
template <typename Work> auto guarded(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const pqxx::failure& failure) {
        throw StoreError(std::string("postgresql: ") + failure.what());
    } catch (const pqxx::usage_error& failure) {
        throw StoreError(std::string("postgresql: ") + failure.what());
    }
}

StoredMatch rowMatch(const pqxx::row& row)
{
    StoredMatch match;
    match.id = row[0].as<std::string>();
    const auto cells = parseCells(row[1].as<std::string>());
    if (!cells)
        throw StoreError("postgresql: match " + match.id + " has unreadable cells");
    match.cells = *cells;
    match.opener = row[2].as<int>() == 0 ? Side::Player : Side::Computer;
    match.letters = row[3].as<std::string>();
    match.state = row[4].as<std::string>();
    match.touched = row[5].as<std::int64_t>();
    return match;
}

class PostgresStore final : public Store {
public:
    explicit PostgresStore(const std::string& where)
        : self_(randomHex(8))
        , connection_(where)
        , listening_(where)
    {
        {
            pqxx::work work(connection_);
            // Several servers may start at once on a new database: the lock makes one of them
            // create the tables, the others find them.
            work.exec("SELECT pg_advisory_xact_lock(735021)");
            work.exec("CREATE TABLE IF NOT EXISTS matches ("
                      " id TEXT PRIMARY KEY, cells TEXT NOT NULL, opener INTEGER NOT NULL,"
                      " letters TEXT NOT NULL, state TEXT NOT NULL, record TEXT,"
                      " created BIGINT NOT NULL, touched BIGINT NOT NULL, closed BIGINT)");
            work.exec("CREATE TABLE IF NOT EXISTS seats ("
                      " hash TEXT PRIMARY KEY, match_id TEXT NOT NULL REFERENCES matches(id),"
                      " seat INTEGER NOT NULL)");
            work.exec("CREATE INDEX IF NOT EXISTS matches_open ON matches(state, touched)");
            work.commit();
        }
        connection_.prepare("insert_match",
            "INSERT INTO matches (id, cells, opener, letters, state, created, touched)"
            " VALUES ($1, $2, $3, $4, $5, $6, $6)");
        connection_.prepare(
            "insert_seat", "INSERT INTO seats (hash, match_id, seat) VALUES ($1, $2, $3)");
        connection_.prepare(
            "load", "SELECT id, cells, opener, letters, state, touched FROM matches WHERE id = $1");
        connection_.prepare("seat", "SELECT match_id, seat FROM seats WHERE hash = $1");
        connection_.prepare("advance",
            "UPDATE matches SET letters = $3, state = $4::text, record = $5, touched = $6::bigint,"
            " closed = CASE WHEN $4::text = 'open' THEN NULL ELSE $6::bigint END"
            " WHERE id = $1 AND letters = $2 AND state = 'open'");
        connection_.prepare("notify", "SELECT pg_notify($1, $2)");
        connection_.prepare("stale",
            "SELECT id, cells, opener, letters, state, touched FROM matches"
            " WHERE state = 'open' AND touched < $1");
        connection_.prepare(
            "records", "SELECT record FROM matches WHERE record IS NOT NULL ORDER BY closed, id");
        // A connection that only listens: the news never waits behind a query of ours.
        listener_ = std::make_unique<Listener>(listening_, self_, changes_);
        listening_.get_notifs();
    }

    void create(const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash) override
    {
        guarded([&] {
            pqxx::work work(connection_);
            work.exec_prepared("insert_match", match.id, cellsText(match.cells),
                static_cast<int>(match.opener), match.letters, match.state, match.touched);
            work.exec_prepared("insert_seat", playerHash, match.id, 0);
            work.exec_prepared("insert_seat", computerHash, match.id, 1);
            work.commit();
        });
    }

    std::optional<StoredMatch> load(const std::string& id) override
    {
        return guarded([&]() -> std::optional<StoredMatch> {
            pqxx::read_transaction work(connection_);
            const pqxx::result rows = work.exec_prepared("load", id);
            if (rows.empty())
                return std::nullopt;
            return rowMatch(rows[0]);
        });
    }

    std::optional<SeatPlace> seatOf(const std::string& hash) override
    {
        return guarded([&]() -> std::optional<SeatPlace> {
            pqxx::read_transaction work(connection_);
            const pqxx::result rows = work.exec_prepared("seat", hash);
            if (rows.empty())
                return std::nullopt;
            return SeatPlace {rows[0][0].as<std::string>(),
                rows[0][1].as<int>() == 0 ? Side::Player : Side::Computer};
        });
    }

    std::vector<bool> advanceAll(const std::vector<Step>& steps) override
    {
        return guarded([&] {
            pqxx::work work(connection_);
            std::vector<bool> kept;
            for (const Step& step : steps) {
                const char* record = step.record.empty() ? nullptr : step.record.c_str();
                const pqxx::result changed = work.exec_prepared(
                    "advance", step.id, step.before, step.after, step.state, record, step.now);
                kept.push_back(changed.affected_rows() == 1);
                // Sent by the database when the letters commit, to every server listening.
                if (kept.back())
                    work.exec_prepared("notify", kChannel,
                        step.id + " " + self_ + " " + step.state + " " + step.after);
            }
            work.commit();
            return kept;
        });
    }

    std::vector<StoredMatch> staleOpen(std::int64_t cutoff) override
    {
        return guarded([&] {
            pqxx::read_transaction work(connection_);
            std::vector<StoredMatch> found;
            for (const pqxx::row& row : work.exec_prepared("stale", cutoff))
                found.push_back(rowMatch(row));
            return found;
        });
    }

    std::vector<std::string> records() override
    {
        return guarded([&] {
            pqxx::read_transaction work(connection_);
            std::vector<std::string> lines;
            for (const pqxx::row& row : work.exec_prepared("records"))
                lines.push_back(row[0].as<std::string>());
            return lines;
        });
    }

    void ping() override
    {
        guarded([&] {
            pqxx::nontransaction work(connection_);
            work.exec("SELECT 1");
        });
    }

    int changesDescriptor() override { return listening_.sock(); }

    std::vector<Change> takeChanges() override
    {
        guarded([&] { listening_.get_notifs(); });
        return std::exchange(changes_, {});
    }

private:
    std::string self_; // this server among those on the database
    pqxx::connection connection_;
    pqxx::connection listening_;
    std::vector<Change> changes_;
    std::unique_ptr<Listener> listener_;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& connection)
{
    return guarded(
        [&]() -> std::unique_ptr<Store> { return std::make_unique<PostgresStore>(connection); });
}

} // namespace travolinde::server
