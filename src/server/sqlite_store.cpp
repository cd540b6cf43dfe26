// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/store.h"

#include <sqlite3.h>

#include <cstdio>

namespace travolinde::server {

namespace {

// One prepared query, reset after each use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, const std::string& text)
    {
        check(sqlite3_bind_text(
            statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int at, std::int64_t n)
    {
        check(sqlite3_bind_int64(statement_, at, n));
        return *this;
    }
    // True while a row is there to read.
    bool step()
    {
        const int status = sqlite3_step(statement_);
        if (status == SQLITE_ROW)
            return true;
        if (status == SQLITE_DONE)
            return false;
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        throw StoreError("sqlite: " + why);
    }
    std::string text(int column)
    {
        const auto* text = sqlite3_column_text(statement_, column);
        return text == nullptr
            ? std::string()
            : std::string(reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
    void reset()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    void check(int status)
    {
        if (status != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Resets its statement however the scope ends.
struct Using {
    Statement& statement;
    ~Using() { statement.reset(); }
};

void execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw StoreError("sqlite: " + why);
    }
}

sqlite3* openDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const std::string why = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("sqlite: " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        // The journal in write-ahead mode and every commit synced: a letter acknowledged is on
        // the disk, whatever ends the process or the machine after.
        execute(db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
            "CREATE TABLE IF NOT EXISTS matches ("
            " id TEXT PRIMARY KEY, cells TEXT NOT NULL, opener INTEGER NOT NULL,"
            " letters TEXT NOT NULL, state TEXT NOT NULL, record TEXT,"
            " created INTEGER NOT NULL, touched INTEGER NOT NULL, closed INTEGER);"
            "CREATE TABLE IF NOT EXISTS seats ("
            " hash TEXT PRIMARY KEY, match_id TEXT NOT NULL REFERENCES matches(id),"
            " seat INTEGER NOT NULL);"
            "CREATE INDEX IF NOT EXISTS matches_open ON matches(state, touched);");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path)
        : handle_ {openDatabase(path)}
        , db_(handle_.db)
        , begin_(db_, "BEGIN IMMEDIATE")
        , commit_(db_, "COMMIT")
        , rollback_(db_, "ROLLBACK")
        , insertMatch_(db_,
              "INSERT INTO matches (id, cells, opener, letters, state, created, touched)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)")
        , insertSeat_(db_, "INSERT INTO seats (hash, match_id, seat) VALUES (?1, ?2, ?3)")
        , load_(db_, "SELECT id, cells, opener, letters, state, touched FROM matches WHERE id = ?1")
        , seat_(db_, "SELECT match_id, seat FROM seats WHERE hash = ?1")
        , advance_(db_,
              "UPDATE matches SET letters = ?3, state = ?4, record = ?5, touched = ?6,"
              " closed = CASE WHEN ?4 = 'open' THEN NULL ELSE ?6 END"
              " WHERE id = ?1 AND letters = ?2 AND state = 'open'")
        , stale_(db_,
              "SELECT id, cells, opener, letters, state, touched FROM matches"
              " WHERE state = 'open' AND touched < ?1")
        , records_(db_, "SELECT record FROM matches WHERE record IS NOT NULL ORDER BY closed, id")
        , ping_(db_, "SELECT 1")
    {
    }

    void create(const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash) override
    {
        Transaction transaction(*this);
        {
            Using use {insertMatch_};
            insertMatch_.bind(1, match.id)
                .bind(2, cellsText(match.cells))
                .bind(3, std::int64_t {static_cast<int>(match.opener)})
                .bind(4, match.letters)
                .bind(5, match.state)
                .bind(6, match.touched)
                .step();
        }
        for (const auto& [hash, seat] : {std::pair {playerHash, 0}, std::pair {computerHash, 1}}) {
            Using use {insertSeat_};
            insertSeat_.bind(1, hash).bind(2, match.id).bind(3, std::int64_t {seat}).step();
        }
        transaction.commit();
    }

    std::optional<StoredMatch> load(const std::string& id) override
    {
        Using use {load_};
        load_.bind(1, id);
        if (!load_.step())
            return std::nullopt;
        return row(load_);
    }

    std::optional<SeatPlace> seatOf(const std::string& hash) override
    {
        Using use {seat_};
        seat_.bind(1, hash);
        if (!seat_.step())
            return std::nullopt;
        return SeatPlace {seat_.text(0), seat_.integer(1) == 0 ? Side::Player : Side::Computer};
    }

    std::vector<bool> advanceAll(const std::vector<Step>& steps) override
    {
        Transaction transaction(*this);
        std::vector<bool> kept;
        for (const Step& step : steps) {
            Using use {advance_};
            advance_.bind(1, step.id)
                .bind(2, step.before)
                .bind(3, step.after)
                .bind(4, step.state)
                .bind(6, step.now);
            if (!step.record.empty())
                advance_.bind(5, step.record);
            advance_.step();
            kept.push_back(sqlite3_changes(db_) == 1);
        }
        // Committed and synced before anyone hears of these letters.
        transaction.commit();
        return kept;
    }

    std::vector<StoredMatch> staleOpen(std::int64_t cutoff) override
    {
        Using use {stale_};
        stale_.bind(1, cutoff);
        std::vector<StoredMatch> found;
        while (stale_.step())
            found.push_back(row(stale_));
        return found;
    }

    std::vector<std::string> records() override
    {
        Using use {records_};
        std::vector<std::string> lines;
        while (records_.step())
            lines.push_back(records_.text(0));
        return lines;
    }

    void ping() override
    {
        Using use {ping_};
        ping_.step();
    }

private:
    struct Transaction {
        explicit Transaction(SqliteStore& store)
            : store(store)
        {
            Using use {store.begin_};
            store.begin_.step();
        }
        void commit()
        {
            Using use {store.commit_};
            store.commit_.step();
            done = true;
        }
        ~Transaction()
        {
            if (done)
                return;
            Using use {store.rollback_};
            try {
                store.rollback_.step();
            } catch (const StoreError&) {
                // The transaction is gone with the failure that brought us here.
            }
        }
        SqliteStore& store;
        bool done = false;
    };

    static StoredMatch row(Statement& statement)
    {
        StoredMatch match;
        match.id = statement.text(0);
        const auto cells = parseCells(statement.text(1));
        if (!cells)
            throw StoreError("sqlite: match " + match.id + " has unreadable cells");
        match.cells = *cells;
        match.opener = statement.integer(2) == 0 ? Side::Player : Side::Computer;
        match.letters = statement.text(3);
        match.state = statement.text(4);
        match.touched = statement.integer(5);
        return match;
    }

    // Closed last, after every statement member (declared after it) is finalized.
    struct Handle {
        sqlite3* db;
        ~Handle() { sqlite3_close(db); }
    } handle_;
    sqlite3* db_;
    Statement begin_, commit_, rollback_, insertMatch_, insertSeat_, load_, seat_, advance_, stale_,
        records_, ping_;
};

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path)
{
    return std::make_unique<SqliteStore>(path);
}

} // namespace travolinde::server
