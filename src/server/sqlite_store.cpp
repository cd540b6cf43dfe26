// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/store.h"

#include <sqlite3.h>

#include <cstdio>
#include <tuple>

namespace travolinde::server {

namespace {

// One prepared query, reset after each use.
class Statement {
public:
    // Compiles the query once for the life of the object. When it fails, sqlite leaves the
    // statement null and the destructor does not run, so nothing is left to finalize. The tables
    // and columns named in the query must already exist.
    Statement(sqlite3* db, const char* sql)
        : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    // The statement handle has one owner; a copy would finalize it a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, const std::string& text)
    {
        // SQLITE_TRANSIENT makes sqlite take its own copy, so a temporary such as the text of
        // stateName or cellsText may be bound. Parameters count from 1, while the columns read
        // below count from 0.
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
        // The message is copied before the reset, because later calls on the connection may
        // overwrite it.
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        throw StoreError("sqlite: " + why);
    }
    std::string text(int column)
    {
        // The text is asked for before its size, since that call may convert the value and so
        // change the byte count. NULL reads as an empty string, which is why a column where the
        // two differ is tested with isNull first.
        const auto* text = sqlite3_column_text(statement_, column);
        return text == nullptr
            ? std::string()
            : std::string(reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
    bool isNull(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    void reset()
    {
        sqlite3_reset(statement_);
        // sqlite3_reset keeps the bound values, so they are cleared too. advanceAll counts on
        // this: a record or winner it does not bind is NULL and not that of the step before.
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
    // Declared before the first bind, so that a throw in bind or step also leaves the statement
    // ready for its next use. It also ends a query left at its first row, as in load, which would
    // otherwise keep its read open.
    Statement& statement;
    ~Using() { statement.reset(); }
};

void execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite allocates this message; it is copied and then freed here, before the throw.
        const std::string why = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw StoreError("sqlite: " + why);
    }
}

// A column added to a table of a store written before it, when missing.
void addColumn(sqlite3* db, const char* table, const char* column, const char* definition)
{
    sqlite3_stmt* statement = nullptr;
    // Names of tables and columns cannot be parameters in ALTER TABLE, so they are joined into the
    // text; the callers here pass literals.
    const std::string ask = std::string("SELECT 1 FROM pragma_table_info('") + table
        + "') WHERE name = '" + column + "'";
    if (sqlite3_prepare_v2(db, ask.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    const bool present = sqlite3_step(statement) == SQLITE_ROW;
    // The question is finalized before the table is altered, so no read of the schema is still
    // open during the change.
    sqlite3_finalize(statement);
    if (!present)
        execute(db,
            (std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + definition)
                .c_str());
}

sqlite3* openDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // sqlite usually hands back a connection even when opening fails. It carries the reason
        // and still has to be closed; closing null does nothing.
        const std::string why = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("sqlite: " + path + ": " + why);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    // Set first, so that it covers the journal change and the table creation too.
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
            "CREATE INDEX IF NOT EXISTS matches_open ON matches(state, touched);"
            "CREATE TABLE IF NOT EXISTS waiting ("
            " ticket TEXT PRIMARY KEY, server TEXT NOT NULL, hash TEXT NOT NULL,"
            " name TEXT NOT NULL, since INTEGER NOT NULL, seen INTEGER NOT NULL);");
        // The table's columns since the seats became a person's own: stores written before
        // them gain them empty, and their seats stay seats.
        addColumn(db, "matches", "winner", "INTEGER");
        addColumn(db, "matches", "player_name", "TEXT NOT NULL DEFAULT ''");
        addColumn(db, "matches", "computer_name", "TEXT NOT NULL DEFAULT ''");
        addColumn(db, "matches", "player_seen", "INTEGER NOT NULL DEFAULT 0");
        addColumn(db, "matches", "computer_seen", "INTEGER NOT NULL DEFAULT 0");
        addColumn(db, "matches", "rematch", "INTEGER NOT NULL DEFAULT 0");
        addColumn(db, "matches", "next_match", "TEXT NOT NULL DEFAULT ''");
        addColumn(db, "seats", "kind", "INTEGER NOT NULL DEFAULT 0");
    } catch (...) {
        // No Handle owns the connection yet, so it is closed by hand when the set-up fails.
        sqlite3_close(db);
        throw;
    }
    return db;
}

// The order here is the order of the column numbers in row(): id is 0, letters 3, winner 6,
// next_match 12. A column added or moved needs the same change there; load_ and stale_ both read
// through it.
#define MATCH_COLUMNS                                                                              \
    "id, cells, opener, letters, state, touched, winner, player_name, computer_name,"              \
    " player_seen, computer_seen, rematch, next_match"

class SqliteStore final : public Store {
public:
    // openDatabase runs first, since preparing the statements needs the tables and columns it
    // makes. If one of them fails to prepare, the members already built are destroyed in reverse
    // order and the connection is closed after them.
    explicit SqliteStore(const std::string& path)
        : handle_ {openDatabase(path)}
        , db_(handle_.db)
        , begin_(db_, "BEGIN IMMEDIATE")
        , commit_(db_, "COMMIT")
        , rollback_(db_, "ROLLBACK")
        , insertMatch_(db_,
              "INSERT INTO matches (id, cells, opener, letters, state, created, touched,"
              " player_name, computer_name, player_seen, computer_seen)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?6, ?6)")
        , insertSeat_(db_, "INSERT INTO seats (hash, match_id, seat, kind) VALUES (?1, ?2, ?3, ?4)")
        , load_(db_, "SELECT " MATCH_COLUMNS " FROM matches WHERE id = ?1")
        , seat_(db_, "SELECT match_id, seat, kind FROM seats WHERE hash = ?1")
        , takeLink_(db_, "UPDATE seats SET kind = 2 WHERE hash = ?1 AND kind = 1")
        , advance_(db_,
              "UPDATE matches SET letters = ?3, state = ?4, record = ?5, touched = ?6,"
              " winner = ?7, closed = CASE WHEN ?4 = 'open' THEN NULL ELSE ?6 END"
              " WHERE id = ?1 AND letters = ?2 AND state = 'open'")
        , seen_(db_,
              "UPDATE matches SET"
              " player_seen = CASE WHEN ?2 = 0 THEN ?4 ELSE player_seen END,"
              " computer_seen = CASE WHEN ?2 = 1 THEN ?4 ELSE computer_seen END,"
              " player_name = CASE WHEN ?2 = 0 AND ?3 <> '' THEN ?3 ELSE player_name END,"
              " computer_name = CASE WHEN ?2 = 1 AND ?3 <> '' THEN ?3 ELSE computer_name END"
              " WHERE id = ?1")
        , rematch_(db_, "UPDATE matches SET rematch = ?2, next_match = ?3 WHERE id = ?1")
        , moveSeats_(db_, "UPDATE seats SET match_id = ?2 WHERE match_id = ?1")
        , dropStale_(db_, "DELETE FROM waiting WHERE seen < ?1")
        , firstWaiting_(db_,
              "SELECT ticket, server, hash, name FROM waiting WHERE ticket <> ?1"
              " ORDER BY since, ticket LIMIT 1")
        , dropWaiting_(db_, "DELETE FROM waiting WHERE ticket = ?1")
        , addWaiting_(db_,
              "INSERT OR REPLACE INTO waiting (ticket, server, hash, name, since, seen)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?5)")
        , waitingSeen_(db_, "UPDATE waiting SET seen = ?2 WHERE server = ?1")
        , stale_(db_, "SELECT " MATCH_COLUMNS " FROM matches WHERE state = 'open' AND touched < ?1")
        , records_(db_, "SELECT record FROM matches WHERE record IS NOT NULL ORDER BY closed, id")
        , ping_(db_, "SELECT 1")
    {
    }

    // The match and both its seats are written together or not at all. With `computerIsLink` the
    // computer side's hash is stored as a link, kind 1, which takeLink can later exchange for a
    // seat.
    void create(const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash, bool computerIsLink) override
    {
        Transaction transaction(*this);
        insert(match, playerHash, computerHash, computerIsLink);
        transaction.commit();
    }

    std::optional<StoredMatch> load(const std::string& id) override
    {
        Using use {load_};
        load_.bind(1, id);
        if (!load_.step())
            return std::nullopt;
        // The row's texts are copied into the result before `use` resets the statement.
        return row(load_);
    }

    // Opens no transaction of its own, so takeLink can call it inside one.
    std::optional<SeatPlace> seatOf(const std::string& hash) override
    {
        Using use {seat_};
        seat_.bind(1, hash);
        if (!seat_.step())
            return std::nullopt;
        // The kind as stored: 1 is a link still open, 2 a link already taken, and the rest, with 0
        // as the column's default, a seat.
        const std::int64_t kind = seat_.integer(2);
        return SeatPlace {seat_.text(0), seat_.integer(1) == 0 ? Side::Player : Side::Computer,
            kind == 1       ? SeatPlace::Kind::Link
                : kind == 2 ? SeatPlace::Kind::Taken
                            : SeatPlace::Kind::Seat};
    }

    // Exchanges a link for a seat, once. The link's row stays and turns from kind 1 to 2, and a
    // new row of kind 0 gives `seatHash` the same match and side. Each early return leaves the
    // transaction uncommitted, so it is rolled back. A `seatHash` already in the table throws, and
    // the rollback leaves the link open.
    bool takeLink(const std::string& linkHash, const std::string& seatHash) override
    {
        Transaction transaction(*this);
        const auto place = seatOf(linkHash);
        if (!place || place->kind != SeatPlace::Kind::Link)
            return false;
        {
            Using use {takeLink_};
            takeLink_.bind(1, linkHash).step();
            // The update asks for kind 1 again, so a count of one row proves that this call took
            // the link.
            if (sqlite3_changes(db_) != 1)
                return false;
        }
        {
            Using use {insertSeat_};
            insertSeat_.bind(1, seatHash)
                .bind(2, place->matchId)
                .bind(3, std::int64_t {place->seat == Side::Player ? 0 : 1})
                .bind(4, std::int64_t {0})
                .step();
        }
        transaction.commit();
        return true;
    }

    // Writes a batch of steps with a single commit, and so a single sync. The answer at each place
    // belongs to the step at that place. A step that matches no row gives false and does not undo
    // the others; an sqlite error throws and undoes the whole batch.
    std::vector<bool> advanceAll(const std::vector<Step>& steps) override
    {
        Transaction transaction(*this);
        std::vector<bool> kept;
        for (const Step& step : steps) {
            Using use {advance_};
            // The step applies only where the row is open and still holds the letters in `before`.
            // With "ab" stored, a step from "ab" to "abc" is kept, and a second one in the batch
            // from "ab" to "abd" finds "abc" and gives false.
            advance_.bind(1, step.id)
                .bind(2, step.before)
                .bind(3, step.after)
                .bind(4, std::string(stateName(step.state)))
                .bind(6, step.now);
            // Left unbound, the record is stored as NULL, and records() passes over the match.
            if (!step.record.empty())
                advance_.bind(5, step.record);
            if (step.winner)
                advance_.bind(7, std::int64_t {*step.winner == Side::Player ? 0 : 1});
            advance_.step();
            // Read before another statement runs, as the count is that of the connection's latest
            // change.
            kept.push_back(sqlite3_changes(db_) == 1);
        }
        // Committed and synced before anyone hears of these letters.
        transaction.commit();
        return kept;
    }

    // Sets the time and name of the one side and leaves the other's as they are. An empty name
    // keeps the stored one, which lets seatsSeen report presence alone. An unknown id changes no
    // row and raises no error.
    void seatSeen(
        const std::string& id, Side seat, const std::string& name, std::int64_t now) override
    {
        Using use {seen_};
        seen_.bind(1, id)
            .bind(2, std::int64_t {seat == Side::Player ? 0 : 1})
            .bind(3, name)
            .bind(4, now)
            .step();
    }

    void seatsSeen(
        const std::vector<std::pair<std::string, Side>>& seats, std::int64_t now) override
    {
        // One commit for the whole list, where each call of seatSeen on its own would be a synced
        // commit.
        Transaction transaction(*this);
        for (const auto& [id, seat] : seats)
            seatSeen(id, seat, "", now);
        transaction.commit();
    }

    // Notes that a side wants another match, and makes it once both do. Gives the old match with
    // its `rematch` and `next` brought up to date, or nothing when the id is unknown or the match
    // is still open.
    std::optional<StoredMatch> askRematch(
        const std::string& id, Side seat, const StoredMatch& fresh) override
    {
        Transaction transaction(*this);
        auto match = load(id);
        if (!match || match->state == MatchState::Open)
            return std::nullopt;
        // Once the next match is there, a further request writes nothing and gets the same `next`,
        // so no second one is made.
        if (match->next.empty()) {
            // A bit for each side. The player asks: 0 | 1 = 1, stored, and `next` stays empty. The
            // player asks again: still 1. The computer side asks: 1 | 2 = 3, and the match is
            // made.
            match->rematch |= seat == Side::Player ? 1 : 2;
            if (match->rematch == 3) {
                StoredMatch next = fresh;
                next.names = match->names;
                // Only the match row is inserted, because the seats move over from the old match.
                // It must come before the move: a seat may only refer to a match that exists.
                insertMatchRow(next);
                Using use {moveSeats_};
                // Every seat row of the old match now leads to the new one, with its side and kind
                // unchanged, so the same secrets open it and seatOf no longer finds the old match.
                moveSeats_.bind(1, id).bind(2, next.id).step();
                match->next = next.id;
            }
            Using use {rematch_};
            rematch_.bind(1, id).bind(2, std::int64_t {match->rematch}).bind(3, match->next).step();
        }
        transaction.commit();
        return match;
    }

    // Pairs `me` with whoever has waited longest, or puts `me` in the queue and returns nothing.
    // Search, removal and new match share one transaction, so a waiting page cannot be given to
    // two partners.
    std::optional<Waiting> pair(const Waiting& me, const StoredMatch& fresh, std::int64_t now,
        std::int64_t aliveSince) override
    {
        Transaction transaction(*this);
        {
            Using use {dropStale_};
            // Done before the search, so that nobody last seen before `aliveSince` is chosen. A
            // row seen exactly then stays.
            dropStale_.bind(1, aliveSince).step();
        }
        std::optional<Waiting> partner;
        {
            Using use {firstWaiting_};
            // The page's own ticket is left out, so asking twice does not pair it with itself.
            firstWaiting_.bind(1, me.ticket);
            if (firstWaiting_.step())
                partner = Waiting {firstWaiting_.text(0), firstWaiting_.text(1),
                    firstWaiting_.text(2), firstWaiting_.text(3)};
        }
        if (partner) {
            // The page's own ticket goes too: it may be in the queue from an earlier call, and
            // would otherwise be paired again.
            for (const std::string& ticket : {partner->ticket, me.ticket}) {
                Using use {dropWaiting_};
                dropWaiting_.bind(1, ticket).step();
            }
            StoredMatch match = fresh;
            // The one who waited takes the player side and `me` the computer side; names and
            // hashes must be given in the same order.
            match.names = {partner->name, me.name};
            insert(match, partner->hash, me.hash, false);
        } else {
            Using use {addWaiting_};
            // A ticket already there is replaced, with `now` as both its start of waiting and its
            // last sign of life.
            addWaiting_.bind(1, me.ticket)
                .bind(2, me.server)
                .bind(3, me.hash)
                .bind(4, me.name)
                .bind(5, now)
                .step();
        }
        transaction.commit();
        return partner;
    }

    bool cancelWaiting(const std::string& ticket) override
    {
        Using use {dropWaiting_};
        dropWaiting_.bind(1, ticket).step();
        // False when the ticket was no longer in the queue, for example because pair had already
        // matched and removed it.
        return sqlite3_changes(db_) == 1;
    }

    // One server on a SQLite file: whoever waited there before it started is gone. (Not done
    // on opening: --export-records opens the file beside a running server.)
    void forgetWaiting() override { execute(db_, "DELETE FROM waiting"); }

    // Renews all the tickets of one server at once, which keeps them from being dropped as stale
    // in pair.
    void waitingSeen(const std::string& server, std::int64_t now) override
    {
        Using use {waitingSeen_};
        waitingSeen_.bind(1, server).bind(2, now).step();
    }

    // Open matches last touched before the cutoff; one touched exactly then is not among them. A
    // row that cannot be read makes the whole call throw.
    std::vector<StoredMatch> staleOpen(std::int64_t cutoff) override
    {
        Using use {stale_};
        stale_.bind(1, cutoff);
        std::vector<StoredMatch> found;
        while (stale_.step())
            found.push_back(row(stale_));
        return found;
    }

    // In the order the matches closed, with the id deciding between equal times, so that repeated
    // reads of the same rows agree.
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
        // The row itself does not matter: a database that cannot answer shows as a StoreError.
        ping_.step();
    }

    std::vector<std::pair<std::string, std::string>> durability() override
    {
        // Asked of the store's own connection, since `synchronous` is a setting of each connection
        // and not of the file. sqlite gives it as a number, so FULL reads "2".
        std::vector<std::pair<std::string, std::string>> settings;
        for (const char* name : {"journal_mode", "synchronous"}) {
            Statement ask(db_, (std::string("PRAGMA ") + name).c_str());
            // Declared after `ask`, so it resets the statement before that is finalized.
            Using use {ask};
            if (ask.step())
                settings.emplace_back(name, ask.text(0));
        }
        return settings;
    }

private:
    // Rolls back at the end of the scope unless commit() succeeded, which covers early returns and
    // exceptions alike. sqlite does not nest transactions, so the helpers called inside one (load,
    // seatOf, seatSeen, insert, insertMatchRow) begin none themselves.
    struct Transaction {
        explicit Transaction(SqliteStore& store)
            : store(store)
        {
            Using use {store.begin_};
            // BEGIN IMMEDIATE takes the write lock at once, so what takeLink, askRematch and pair
            // read cannot be changed by another connection before they write.
            store.begin_.step();
        }
        void commit()
        {
            Using use {store.commit_};
            store.commit_.step();
            // Set only after COMMIT went through; if it throws, the destructor still rolls back.
            done = true;
        }
        ~Transaction()
        {
            if (done)
                return;
            Using use {store.rollback_};
            // An exception must not leave a destructor, least of all while another is on its way
            // up: the process would end.
            try {
                store.rollback_.step();
            } catch (const StoreError&) {
                // The transaction is gone with the failure that brought us here.
            }
        }
        SqliteStore& store;
        bool done = false;
    };

    void insertMatchRow(const StoredMatch& match)
    {
        Using use {insertMatch_};
        // `touched` is bound once and fills four columns: created, touched and the last-seen time
        // of both seats. Record, winner and closed are not named and start as NULL.
        insertMatch_.bind(1, match.id)
            .bind(2, cellsText(match.cells))
            .bind(3, std::int64_t {static_cast<int>(match.opener)})
            .bind(4, match.letters)
            .bind(5, std::string(stateName(match.state)))
            .bind(6, match.touched)
            .bind(7, match.names[0])
            .bind(8, match.names[1])
            .step();
    }

    // Needs a transaction opened by the caller, so that a match is not stored without its seats.
    // The match row goes first because the seats refer to it.
    void insert(const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash, bool computerIsLink)
    {
        insertMatchRow(match);
        // Hash, side and kind: the player side is 0 and a seat from the start, the computer side
        // is 1 and a link (1) or a seat (0).
        for (const auto& [hash, seat, kind] :
            {std::tuple {playerHash, 0, 0}, std::tuple {computerHash, 1, computerIsLink ? 1 : 0}}) {
            Using use {insertSeat_};
            insertSeat_.bind(1, hash)
                .bind(2, match.id)
                .bind(3, std::int64_t {seat})
                .bind(4, std::int64_t {kind})
                .step();
        }
    }

    // Reads the current row, so step() must have returned true just before. Cells or a state that
    // cannot be parsed throw, and no half-filled match is returned.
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
        const auto state = stateNamed(statement.text(4));
        if (!state)
            throw StoreError("sqlite: match " + match.id + " has an unknown state");
        match.state = *state;
        match.touched = statement.integer(5);
        // NULL means no winner and has to be told apart from 0, the player side, because integer()
        // would give 0 for both.
        if (!statement.isNull(6))
            match.winner = statement.integer(6) == 0 ? Side::Player : Side::Computer;
        match.names = {statement.text(7), statement.text(8)};
        match.seen = {statement.integer(9), statement.integer(10)};
        match.rematch = static_cast<int>(statement.integer(11));
        match.next = statement.text(12);
        return match;
    }

    // Closed last, after every statement member (declared after it) is finalized.
    struct Handle {
        sqlite3* db;
        ~Handle() { sqlite3_close(db); }
    } handle_;
    // The same connection as in `handle_`, which owns it; not closed through this pointer.
    sqlite3* db_;
    // Has to stay below `handle_` and `db_`: members are built in the order declared, and each
    // statement is prepared on `db_`.
    Statement begin_, commit_, rollback_, insertMatch_, insertSeat_, load_, seat_, takeLink_,
        advance_, seen_, rematch_, moveSeats_, dropStale_, firstWaiting_, dropWaiting_, addWaiting_,
        waitingSeen_, stale_, records_, ping_;
};

} // namespace

// Creates the file and its tables when they are missing. Throws StoreError when the database
// cannot be opened, set up or queried.
std::unique_ptr<Store> openSqliteStore(const std::string& path)
{
    return std::make_unique<SqliteStore>(path);
}

} // namespace travolinde::server
