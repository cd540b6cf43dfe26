// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/secrets.h"
#include "server/store.h"

#include <pqxx/pqxx>

namespace travolinde::server {

namespace {

// The channel every server of one database listens on: a letter's news names its match and
// the server that wrote it.
constexpr const char* kChannel = "travolinde_letters";
// The channel of the table's other news: the server that sent it, then its words.
constexpr const char* kTableChannel = "travolinde_table";

class PostgresStore;

// Runs inside `get_notifs()` on the listening connection and adds to a vector the store owns, so
// the news waits there until `takeChanges()` empties it. The vector is held by reference and must
// outlive the listener.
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
        // With "ab12 s1 open QA" the loop cuts at the spaces 4, 7 and 12, giving "ab12", "s1" and
        // "open"; `from` ends at 13 and the rest, "QA", is the letters. The match and server ids
        // must therefore hold no space.
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t space = payload.find(' ', from);
            // Fewer than three spaces is not our format, and the payload is dropped without a
            // word. A match with no letters still passes: its payload ends in the third space, and
            // `substr` at the very end gives an empty string.
            if (space == std::string::npos)
                return;
            parts.push_back(payload.substr(from, space - from));
            from = space + 1;
        }
        // Our own news: this server told its pages already.
        if (parts[1] == self_)
            return;
        // The last field, `event`, stays empty here; the table's news fills that field alone,
        // which tells the two kinds apart in the shared vector.
        changes_.push_back(Store::Change {parts[0], parts[2], payload.substr(from), ""});
    }

private:
    std::string self_;
    std::vector<Store::Change>& changes_;
};

// The same arrangement as `Listener` on the table's channel, adding to the same vector so that
// both kinds of news keep their order of arrival.
class TableListener final : public pqxx::notification_receiver {
public:
    TableListener(
        pqxx::connection_base& connection, std::string self, std::vector<Store::Change>& changes)
        : pqxx::notification_receiver(connection, kTableChannel)
        , self_(std::move(self))
        , changes_(changes)
    {
    }
    void operator()(const std::string& payload, int) override
    {
        // Only the first space divides the payload, so the event's own words may contain spaces.
        // News without a space, or sent by this server, is dropped.
        const std::size_t space = payload.find(' ');
        if (space == std::string::npos || payload.substr(0, space) == self_)
            return;
        // "s1 one two" becomes the event "one two s1". The match, state and letters of the change
        // stay empty.
        Store::Change change;
        // The sending server last, where the lobby reads it.
        change.event = payload.substr(space + 1) + " " + payload.substr(0, space);
        changes_.push_back(std::move(change));
    }

private:
    std::string self_;
    std::vector<Store::Change>& changes_;
};

// Runs `work`, turning every failure of the database into a StoreError.
template <typename Work> auto guarded(Work&& work) -> decltype(work())
{
    // The transaction is a local of `work`, so by the time a handler runs it has been destroyed,
    // and rolled back if it was not committed. A StoreError thrown inside, as `rowMatch` does,
    // passes through unchanged.
    try {
        return work();
    } catch (const pqxx::failure& failure) {
        throw StoreError(std::string("postgresql: ") + failure.what());
    } catch (const pqxx::usage_error& failure) {
        throw StoreError(std::string("postgresql: ") + failure.what());
    }
}

// Reads the columns by position, in the order MATCH_COLUMNS lists them: a change to one must be
// made in the other. Cells or a state that cannot be read raise a StoreError naming the match, so
// a damaged row does not become a half-filled match.
StoredMatch rowMatch(const pqxx::row& row)
{
    StoredMatch match;
    match.id = row[0].as<std::string>();
    const auto cells = parseCells(row[1].as<std::string>());
    if (!cells)
        throw StoreError("postgresql: match " + match.id + " has unreadable cells");
    match.cells = *cells;
    // `insertMatchRow` writes the enum's own number, so this test relies on `Side::Player` being
    // 0.
    match.opener = row[2].as<int>() == 0 ? Side::Player : Side::Computer;
    match.letters = row[3].as<std::string>();
    const auto state = stateNamed(row[4].as<std::string>());
    if (!state)
        throw StoreError("postgresql: match " + match.id + " has an unknown state");
    match.state = *state;
    match.touched = row[5].as<std::int64_t>();
    // NULL means no winner was written, and `winner` then stays unset. `resultOf` in the room
    // depends on telling that from seat 0.
    if (!row[6].is_null())
        match.winner = row[6].as<int>() == 0 ? Side::Player : Side::Computer;
    match.names = {row[7].as<std::string>(), row[8].as<std::string>()};
    match.seen = {row[9].as<std::int64_t>(), row[10].as<std::int64_t>()};
    match.rematch = row[11].as<int>();
    match.next = row[12].as<std::string>();
    return match;
}

// A string literal rather than a constant, so that the compiler can join it into the text of the
// three statements whose rows go to `rowMatch`: load, load_locked and stale. A new column goes at
// the end, or the indexes in `rowMatch` shift.
#define MATCH_COLUMNS                                                                              \
    "id, cells, opener, letters, state, touched, winner, player_name, computer_name,"              \
    " player_seen, computer_seen, rematch, next_match"

// Keeps the matches, the seats and the queue of waiting pages in one database that several servers
// may share. Writes go through `connection_` in one transaction per call, and leaving a method
// before its commit undoes what it did. Rules that must hold between servers rest on the database:
// conditional updates, row locks and advisory locks. News of what changed travels by NOTIFY, comes
// in on `listening_`, and is collected in `changes_` for the next `takeChanges()`.
class PostgresStore final : public Store {
public:
    // The order matters: the tables and late columns must exist before the statements are
    // prepared, since PostgreSQL checks the names in a statement at that moment. The inner block
    // ends the transaction first, which also releases the advisory lock.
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
            // `record` and `closed` may be NULL, as they are for a match just inserted; the
            // "advance" statement fills them.
            work.exec("CREATE TABLE IF NOT EXISTS matches ("
                      " id TEXT PRIMARY KEY, cells TEXT NOT NULL, opener INTEGER NOT NULL,"
                      " letters TEXT NOT NULL, state TEXT NOT NULL, record TEXT,"
                      " created BIGINT NOT NULL, touched BIGINT NOT NULL, closed BIGINT)");
            // The hash is the primary key, so one hash leads to at most one seat. The reference to
            // `matches` means a match's row has to be inserted before its seats.
            work.exec("CREATE TABLE IF NOT EXISTS seats ("
                      " hash TEXT PRIMARY KEY, match_id TEXT NOT NULL REFERENCES matches(id),"
                      " seat INTEGER NOT NULL)");
            // Serves the search of `staleOpen`, which filters on exactly these two columns.
            work.exec("CREATE INDEX IF NOT EXISTS matches_open ON matches(state, touched)");
            // The columns since the seats became a person's own: databases written before
            // them gain them empty, and their seats stay seats.
            work.exec("ALTER TABLE matches ADD COLUMN IF NOT EXISTS winner INTEGER,"
                      " ADD COLUMN IF NOT EXISTS player_name TEXT NOT NULL DEFAULT '',"
                      " ADD COLUMN IF NOT EXISTS computer_name TEXT NOT NULL DEFAULT '',"
                      " ADD COLUMN IF NOT EXISTS player_seen BIGINT NOT NULL DEFAULT 0,"
                      " ADD COLUMN IF NOT EXISTS computer_seen BIGINT NOT NULL DEFAULT 0,"
                      " ADD COLUMN IF NOT EXISTS rematch INTEGER NOT NULL DEFAULT 0,"
                      " ADD COLUMN IF NOT EXISTS next_match TEXT NOT NULL DEFAULT ''");
            // 0 is a plain seat, 1 a link not yet taken, 2 a link already taken.
            work.exec("ALTER TABLE seats ADD COLUMN IF NOT EXISTS kind INTEGER NOT NULL DEFAULT 0");
            // `since` gives a ticket its place in the queue, `seen` tells whether its server still
            // vouches for it.
            work.exec("CREATE TABLE IF NOT EXISTS waiting ("
                      " ticket TEXT PRIMARY KEY, server TEXT NOT NULL, hash TEXT NOT NULL,"
                      " name TEXT NOT NULL, since BIGINT NOT NULL, seen BIGINT NOT NULL)");
            work.commit();
        }
        // $6 is used four times: a new match is created, touched and seen by both seats at the
        // same moment.
        connection_.prepare("insert_match",
            "INSERT INTO matches (id, cells, opener, letters, state, created, touched,"
            " player_name, computer_name, player_seen, computer_seen)"
            " VALUES ($1, $2, $3, $4, $5, $6, $6, $7, $8, $6, $6)");
        connection_.prepare("insert_seat",
            "INSERT INTO seats (hash, match_id, seat, kind) VALUES ($1, $2, $3, $4)");
        connection_.prepare("load", "SELECT " MATCH_COLUMNS " FROM matches WHERE id = $1");
        connection_.prepare(
            "load_locked", "SELECT " MATCH_COLUMNS " FROM matches WHERE id = $1 FOR UPDATE");
        connection_.prepare("seat", "SELECT match_id, seat, kind FROM seats WHERE hash = $1");
        // The condition on kind 1 makes the taking happen once: a second attempt changes no row
        // and gets none back.
        connection_.prepare("take_link",
            "UPDATE seats SET kind = 2 WHERE hash = $1 AND kind = 1 RETURNING match_id, seat");
        // The condition on the old letters and the open state makes this a compare-and-swap: a
        // step judged on a position that has since changed updates nothing. The casts give the
        // parameters used in both an assignment and the CASE one definite type.
        connection_.prepare("advance",
            "UPDATE matches SET letters = $3, state = $4::text, record = $5, touched = $6::bigint,"
            " winner = $7::integer, closed = CASE WHEN $4::text = 'open' THEN NULL ELSE $6::bigint "
            "END"
            " WHERE id = $1 AND letters = $2 AND state = 'open'");
        // $2 picks the seat and the other seat's columns are written back as they were. With $2 =
        // 1 and an empty $3 only `computer_seen` changes: an empty name never wipes a stored one.
        connection_.prepare("seen",
            "UPDATE matches SET"
            " player_seen = CASE WHEN $2 = 0 THEN $4 ELSE player_seen END,"
            " computer_seen = CASE WHEN $2 = 1 THEN $4 ELSE computer_seen END,"
            " player_name = CASE WHEN $2 = 0 AND $3 <> '' THEN $3 ELSE player_name END,"
            " computer_name = CASE WHEN $2 = 1 AND $3 <> '' THEN $3 ELSE computer_name END"
            " WHERE id = $1");
        connection_.prepare(
            "rematch", "UPDATE matches SET rematch = $2, next_match = $3 WHERE id = $1");
        // The hashes stay the same and point to the next match, so a page's secret opens the
        // rematch without a new one being handed out. The old match keeps no seats.
        connection_.prepare("move_seats", "UPDATE seats SET match_id = $2 WHERE match_id = $1");
        // Pairings one at a time over the whole database: two pages asking at once on two
        // servers find each other instead of both waiting.
        connection_.prepare("pair_lock", "SELECT pg_advisory_xact_lock(735022)");
        connection_.prepare("drop_stale", "DELETE FROM waiting WHERE seen < $1");
        // The longest wait goes first, with the ticket breaking ties, and a page is not paired
        // with its own ticket. `cancelWaiting` does not take the pairing lock, so a row it is
        // deleting may be locked: SKIP LOCKED passes over it instead of waiting for it.
        connection_.prepare("first_waiting",
            "SELECT ticket, server, hash, name FROM waiting WHERE ticket <> $1"
            " ORDER BY since, ticket LIMIT 1 FOR UPDATE SKIP LOCKED");
        connection_.prepare("drop_waiting", "DELETE FROM waiting WHERE ticket = $1");
        // Asking again with the same ticket refreshes `seen` but leaves `since`, so the page keeps
        // its place in the queue.
        connection_.prepare("add_waiting",
            "INSERT INTO waiting (ticket, server, hash, name, since, seen)"
            " VALUES ($1, $2, $3, $4, $5, $5) ON CONFLICT (ticket) DO UPDATE SET seen = $5");
        connection_.prepare("waiting_seen", "UPDATE waiting SET seen = $2 WHERE server = $1");
        connection_.prepare("notify", "SELECT pg_notify($1, $2)");
        connection_.prepare(
            "stale", "SELECT " MATCH_COLUMNS " FROM matches WHERE state = 'open' AND touched < $1");
        // The id settles matches closed at the same time, so the export's order is repeatable.
        connection_.prepare(
            "records", "SELECT record FROM matches WHERE record IS NOT NULL ORDER BY closed, id");
        // A connection that only listens: the news never waits behind a query of ours.
        listener_ = std::make_unique<Listener>(listening_, self_, changes_);
        tableListener_ = std::make_unique<TableListener>(listening_, self_, changes_);
        listening_.get_notifs();
    }

    // The match and its two seats go in together or not at all: no one can find a match whose
    // seats are missing.
    void create(const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash, bool computerIsLink) override
    {
        guarded([&] {
            pqxx::work work(connection_);
            insert(work, match, playerHash, computerHash, computerIsLink);
            work.commit();
        });
    }

    // A read-only transaction has nothing to commit; nullopt means no such match, while a damaged
    // row throws.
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
            // Numbers other than 1 and 2 are read as a plain seat.
            const int kind = rows[0][2].as<int>();
            return SeatPlace {rows[0][0].as<std::string>(),
                rows[0][1].as<int>() == 0 ? Side::Player : Side::Computer,
                kind == 1       ? SeatPlace::Kind::Link
                    : kind == 2 ? SeatPlace::Kind::Taken
                                : SeatPlace::Kind::Seat};
        });
    }

    // Marks the link as taken and adds a new seat under `seatHash` at the same match and side. The
    // link's row stays, so `seatOf` can still answer that it was taken. False means an unknown
    // hash, one that is not a link, or a link already taken. If adding the seat fails, the
    // rollback leaves the link free again.
    bool takeLink(const std::string& linkHash, const std::string& seatHash) override
    {
        return guarded([&] {
            pqxx::work work(connection_);
            // The row stays locked until the commit: a second server asking for the same link
            // waits, then finds it taken.
            const pqxx::result rows = work.exec_prepared("take_link", linkHash);
            if (rows.empty())
                return false;
            work.exec_prepared(
                "insert_seat", seatHash, rows[0][0].as<std::string>(), rows[0][1].as<int>(), 0);
            work.commit();
            return true;
        });
    }

    // Writes a batch of steps with a single commit. The answer at each index belongs to the step
    // at that index: a step that finds other letters is marked false and the rest go on, but a
    // database failure throws and keeps none of them.
    std::vector<bool> advanceAll(const std::vector<Step>& steps) override
    {
        return guarded([&] {
            pqxx::work work(connection_);
            std::vector<bool> kept;
            for (const Step& step : steps) {
                // An empty record becomes NULL, which keeps the match out of `records()`. The
                // pointer looks into `step`, which outlives the statement.
                const char* record = step.record.empty() ? nullptr : step.record.c_str();
                // A null parameter as libpqxx takes one: a null pointer.
                const char* winner = !step.winner  ? nullptr
                    : *step.winner == Side::Player ? "0"
                                                   : "1";
                const pqxx::result changed = work.exec_prepared("advance", step.id, step.before,
                    step.after, std::string(stateName(step.state)), record, step.now, winner);
                // With "AB" stored, a step from "AB" to "ABC" is kept; another one from "AB" later
                // in the batch changes no row and gets false, while one from "ABC" is kept, since
                // it sees the first.
                kept.push_back(changed.affected_rows() == 1);
                // Sent by the database when the letters commit, to every server listening.
                if (kept.back())
                    work.exec_prepared("notify", kChannel,
                        step.id + " " + self_ + " " + stateName(step.state) + " " + step.after);
            }
            work.commit();
            return kept;
        });
    }

    void seatSeen(
        const std::string& id, Side seat, const std::string& name, std::int64_t now) override
    {
        guarded([&] {
            pqxx::work work(connection_);
            work.exec_prepared("seen", id, seat == Side::Player ? 0 : 1, name, now);
            work.commit();
        });
    }

    // The empty name passed here leaves the stored names alone, and the whole list shares one
    // commit.
    void seatsSeen(
        const std::vector<std::pair<std::string, Side>>& seats, std::int64_t now) override
    {
        guarded([&] {
            pqxx::work work(connection_);
            for (const auto& [id, seat] : seats)
                work.exec_prepared("seen", id, seat == Side::Player ? 0 : 1, std::string(), now);
            work.commit();
        });
    }

    // Notes that a seat wants a rematch and makes the next match once both do. Nullopt means the
    // match is missing or still open. Once `next` is set, asking again writes nothing and returns
    // the match with the same `next`, so a repeated request cannot make a second one.
    std::optional<StoredMatch> askRematch(
        const std::string& id, Side seat, const StoredMatch& fresh) override
    {
        return guarded([&]() -> std::optional<StoredMatch> {
            pqxx::work work(connection_);
            // Locked: the two seats asking at once on two servers make one rematch.
            const pqxx::result rows = work.exec_prepared("load_locked", id);
            if (rows.empty())
                return std::nullopt;
            StoredMatch match = rowMatch(rows[0]);
            if (match.state == MatchState::Open)
                return std::nullopt;
            if (match.next.empty()) {
                // Bit 1 is the player's and bit 2 the computer's: the player asking twice stays at
                // 1, and the computer's request then makes 3, which means both.
                match.rematch |= seat == Side::Player ? 1 : 2;
                if (match.rematch == 3) {
                    StoredMatch next = fresh;
                    next.names = match.names;
                    // The new row comes before the seats move, because a seat must refer to an
                    // existing match. No seats are inserted for it: the old ones move over.
                    insertMatchRow(work, next);
                    work.exec_prepared("move_seats", id, next.id);
                    match.next = next.id;
                }
                work.exec_prepared("rematch", id, match.rematch, match.next);
            }
            work.commit();
            return match;
        });
    }

    // Finds a partner or joins the queue, in one transaction. Nullopt means the page now waits.
    // Otherwise the match made from `fresh` is stored and the partner returned, with the server
    // and hash needed to reach its page. `fresh` goes unused when nobody waits.
    std::optional<Waiting> pair(const Waiting& me, const StoredMatch& fresh, std::int64_t now,
        std::int64_t aliveSince) override
    {
        return guarded([&]() -> std::optional<Waiting> {
            pqxx::work work(connection_);
            work.exec_prepared("pair_lock");
            // Must come before the search, or a page whose server stopped refreshing it could be
            // chosen as partner.
            work.exec_prepared("drop_stale", aliveSince);
            const pqxx::result rows = work.exec_prepared("first_waiting", me.ticket);
            if (rows.empty()) {
                work.exec_prepared("add_waiting", me.ticket, me.server, me.hash, me.name, now);
                work.commit();
                return std::nullopt;
            }
            Waiting partner {rows[0][0].as<std::string>(), rows[0][1].as<std::string>(),
                rows[0][2].as<std::string>(), rows[0][3].as<std::string>()};
            work.exec_prepared("drop_waiting", partner.ticket);
            // This page may have queued with an earlier request; deleting a ticket that is not
            // there does nothing.
            work.exec_prepared("drop_waiting", me.ticket);
            StoredMatch match = fresh;
            // The partner waited first and takes the player's seat. The names here and the hashes
            // passed to `insert` must follow the same order, player then computer.
            match.names = {partner.name, me.name};
            insert(work, match, partner.hash, me.hash, false);
            work.commit();
            return partner;
        });
    }

    // False means the ticket was no longer waiting, for instance because a pairing took it first.
    bool cancelWaiting(const std::string& ticket) override
    {
        return guarded([&] {
            pqxx::work work(connection_);
            const bool dropped = work.exec_prepared("drop_waiting", ticket).affected_rows() == 1;
            work.commit();
            return dropped;
        });
    }

    // Refreshes all of one server's tickets at once. If a server stops calling this, its tickets
    // age until `pair` drops them.
    void waitingSeen(const std::string& server, std::int64_t now) override
    {
        guarded([&] {
            pqxx::work work(connection_);
            work.exec_prepared("waiting_seen", server, now);
            work.commit();
        });
    }

    // Outside a transaction block the notification goes out as soon as the statement ends. This
    // server's own listener drops it by the leading id. PostgreSQL by default refuses payloads of
    // 8000 bytes or more.
    void publish(const std::string& event) override
    {
        guarded([&] {
            pqxx::nontransaction work(connection_);
            work.exec_prepared("notify", kTableChannel, self_ + " " + event);
        });
    }

    std::string serverId() const override { return self_; }

    // Strictly older than `cutoff`: a match touched exactly then is left out.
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

    // The socket is the listening connection's own: it is for waiting until it can be read, after
    // which `takeChanges()` does the reading. The caller must not close it.
    int changesDescriptor() override { return listening_.sock(); }

    // Takes in the news that has arrived without waiting for more, and hands it over while leaving
    // the vector empty, so each change is given out once.
    std::vector<Change> takeChanges() override
    {
        guarded([&] { listening_.get_notifs(); });
        return std::exchange(changes_, {});
    }

private:
    void insertMatchRow(pqxx::work& work, const StoredMatch& match)
    {
        work.exec_prepared("insert_match", match.id, cellsText(match.cells),
            static_cast<int>(match.opener), match.letters, std::string(stateName(match.state)),
            match.touched, match.names[0], match.names[1]);
    }

    // Works inside the caller's transaction and leaves the commit to it, so `pair` can add the
    // match and empty the queue as one step.
    void insert(pqxx::work& work, const StoredMatch& match, const std::string& playerHash,
        const std::string& computerHash, bool computerIsLink)
    {
        insertMatchRow(work, match);
        work.exec_prepared("insert_seat", playerHash, match.id, 0, 0);
        work.exec_prepared("insert_seat", computerHash, match.id, 1, computerIsLink ? 1 : 0);
    }

    std::string self_; // this server among those on the database
    pqxx::connection connection_;
    pqxx::connection listening_;
    std::vector<Change> changes_;
    // Declared after the connection and the vector because members are destroyed in reverse order:
    // the listeners must be gone before what they refer to.
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<TableListener> tableListener_;
};

} // namespace

// The constructor connects and creates the tables, so a failure of either reaches the caller as a
// StoreError.
std::unique_ptr<Store> openPostgresStore(const std::string& connection)
{
    return guarded(
        [&]() -> std::unique_ptr<Store> { return std::make_unique<PostgresStore>(connection); });
}

} // namespace travolinde::server
