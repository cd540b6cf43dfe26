// SPDX-License-Identifier: GPL-3.0-or-later
// The server's parts without the network: the digest that stands for a seat's secret, the
// deal's stored form, the origin check, and the lobby on a real SQLite file with a clock of
// the test's own.
#include "arena/record_reader.h"
#include "engine/replay.h"
#include "platform/seeds.h"
#include "server/http_server.h"
#include "server/lobby.h"
#include "server/options.h"
#include "server/protocol.h"
#include "server/secrets.h"
#include "server/sha256.h"
#include "server/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

using namespace travolinde;
using namespace travolinde::server;
using Json = nlohmann::json;

// Padding takes at least 9 bytes, one marker and eight of length, in blocks of 64. So 55 bytes
// still fit one block (55 + 9 = 64) and 56 need two; 119 fit two (119 + 9 = 128) and 120 need
// three. The million bytes run the block loop many times over.
TEST(Sha256, KnownDigestsAcrossBlockBoundaries)
{
    // The standard's examples, and lengths around the places where the padding needs a
    // second block (worked out with Python's hashlib).
    const struct {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
        {std::string(1000000, 'a'),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sha256Hex(c.data), c.digest) << c.data.size() << " bytes";
}

// A secret must pass the server's own form check, and 200 in a row must all differ: insert reports
// false for one already seen.
TEST(Secrets, HaveTheFormAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string secret = newSecret();
        EXPECT_TRUE(isSecretForm(secret)) << secret;
        EXPECT_TRUE(seen.insert(secret).second);
    }
    // The form is 32 lowercase hexadecimal digits. The last three rows each break it in one way: a
    // capital F, a 33rd digit, and a g in the last place.
    for (const char* wrong : {"", "00", "0123456789abcdef0123456789abcdeF",
             "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"})
        EXPECT_FALSE(isSecretForm(wrong)) << wrong;
}

TEST(Cells, StoredFormRoundTripsAndRefusesDamage)
{
    // A fixed seed deals the same board on every run, so a failure can be repeated.
    SeededRandom random(7);
    const Match match = dealMatch(random, 0, Side::Player);
    const std::string text = cellsText(letterCells(match));
    ASSERT_EQ(parseCells(text), letterCells(match));
    // Each damaged text has one fault: the last cell cut off, a cell too many, a coordinate of 25,
    // a stray letter in front, a semicolon for the comma. Where the first cell is replaced, the
    // rest is kept from the first space on, so the number of cells stays right and cannot be the
    // cause of the refusal.
    for (const std::string& damaged : {text.substr(0, text.rfind(' ')), text + " 1,1",
             std::string("25,0") + text.substr(text.find(' ')), std::string("x") + text,
             std::string("3;4") + text.substr(text.find(' '))})
        EXPECT_FALSE(parseCells(damaged)) << damaged;
}

// An origin may match in either of two ways: its host and port equal the Host header, letter case
// aside, or the whole origin is listed. No Origin at all is let through, but the text "null" is an
// origin like any other and is refused. With an empty Host nothing can match by the first way.
TEST(Origin, ThePagesOwnHostOrAListedOrigin)
{
    const std::vector<std::string> listed = {"https://play.example.org"};
    const struct {
        const char* origin;
        const char* host;
        bool allowed;
    } cases[] = {
        {"", "127.0.0.1:8080", true}, // not a browser
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"https://Game.Example.ORG", "game.example.org", true},
        {"https://play.example.org", "127.0.0.1:8080", true},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
        {"https://evil.example", "game.example.org", false},
        {"https://game.example.org.evil.example", "game.example.org", false},
        {"null", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(originAllowed(c.origin, c.host, listed), c.allowed) << c.origin << " " << c.host;
}

// Stands in for a page's connection and keeps what the lobby sends, in order. Each message is
// parsed at once, so text that is not JSON throws inside the test that caused it.
struct FakeClient final : Client {
    std::vector<Json> received;
    void send(std::string message) override { received.push_back(Json::parse(message)); }
};

// The last message of `type` a page was sent, or null.
Json lastOf(const FakeClient& page, const char* type)
{
    // Searches from the newest message backwards, since a page may have had several of the same
    // type and the tests ask about the current state.
    for (auto it = page.received.rbegin(); it != page.received.rend(); ++it)
        if ((*it)["type"] == type)
            return *it;
    // Becomes a JSON null. Looking up a key in that temporary gives null again, so a message that
    // did not come shows as a failed comparison.
    return nullptr;
}

// Gives each test its own database file, a lobby on top of it and a clock that moves only when the
// test adds to it.
class LobbyOnSqlite : public testing::Test {
protected:
    void SetUp() override
    {
        path = std::filesystem::temp_directory_path()
            / ("travolinde-lobby-" + randomHex(6) + ".sqlite");
        store = openSqliteStore(path.string());
        LobbyOptions options;
        // The lobby asks through `this` each time, so a change to the member `clock` is seen at
        // the next call; a copy taken here would freeze the time.
        options.clock = [this] { return clock; };
        lobby = std::make_unique<Lobby>(*store, metrics, options);
    }
    void TearDown() override
    {
        // The lobby was built on a reference to the store, so it goes first; the store goes before
        // the files are removed, so that the database is closed by then.
        lobby.reset();
        store.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    // Returns the first message the host ever received, so the host must be a fresh client: one
    // used before would give back an old message. If nothing came, at() throws.
    Json created(FakeClient& host, const char* starts)
    {
        lobby->receive(host, Json {{"type", "create"}, {"starts", starts}}.dump());
        return host.received.at(0);
    }

    std::filesystem::path path;
    std::unique_ptr<Store> store;
    Metrics metrics;
    std::unique_ptr<Lobby> lobby;
    // Seconds since the epoch, as the tests add days in steps of 24 * 3600.
    std::int64_t clock = 1'800'000'000;
};

// A seat is found by the digest of its secret and not by the secret itself, so the stored value
// cannot be sent back as a secret. The creator holds the seat called Player and the friend the one
// called Computer, though both are people.
TEST_F(LobbyOnSqlite, StoreKeepsOnlyTheHashOfEachSeat)
{
    FakeClient host;
    const Json made = created(host, "me");
    const std::string secret = made["secret"];
    const std::string friendSecret = made["friend_secret"];
    const auto mine = store->seatOf(sha256Hex(secret));
    const auto theirs = store->seatOf(sha256Hex(friendSecret));
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->seat, Side::Player);
    EXPECT_EQ(theirs->seat, Side::Computer);
    EXPECT_FALSE(store->seatOf(secret));
    EXPECT_FALSE(store->seatOf(friendSecret));
}

// With the default limit of 7 days, the first match is 3 + 5 = 8 days old at the sweep and is
// closed, while the second, at 5 days, stays open.
TEST_F(LobbyOnSqlite, UntouchedMatchesCloseAsAbandonedWithARecordTheArenaReads)
{
    FakeClient host, stale;
    created(host, "me");
    lobby->receive(host, R"({"type":"take","letter":"K"})");
    clock += 3 * 24 * 3600;
    created(stale, "friend");
    clock += 5 * 24 * 3600; // the first untouched for 8 days, the second for 5
    // The return value counts the matches closed by this sweep. The host's page, still attached,
    // is told at once without asking.
    EXPECT_EQ(lobby->closeAbandoned(), 1);
    EXPECT_EQ(host.received.back()["type"], "position");
    EXPECT_EQ(host.received.back()["state"], "abandoned");
    EXPECT_EQ(host.received.back()["result"], "abandoned");
    EXPECT_EQ(lastOf(stale, "position")["state"], "open");
    // A closed match takes no more letters. The record read below must therefore still hold only
    // K.
    lobby->receive(host, R"({"type":"take","letter":"L"})");
    EXPECT_EQ(host.received.back()["code"], "match_over");
    const auto records = store->records();
    ASSERT_EQ(records.size(), 1u);
    const arena::ReadRecord read = arena::readRecord(records[0]);
    ASSERT_TRUE(read.record) << read.error << " in " << records[0];
    EXPECT_EQ(read.record->letters, "K");
    // An abandoned match has no winner, so the record must be readable and yet carry no result.
    EXPECT_FALSE(read.record->result.has_value()) << "abandoned";
    EXPECT_EQ(read.record->level, 0);
}

// The store accepts a letter only if the match still stands as the lobby believed; on a refusal
// the lobby must take up the stored position before it answers.
TEST_F(LobbyOnSqlite, ALetterTheStoreRefusesIsToldToNobody)
{
    FakeClient host, guest;
    const Json made = created(host, "me");
    lobby->receive(guest, Json {{"type", "join"}, {"secret", made["friend_secret"]}}.dump());
    // Another writer changes the match behind this lobby's back: the letter it judged on an
    // old position must not be kept or told.
    const auto stored = store->load(made["match"]);
    // Goes straight to the store: the letters expected there are none, and the new ones are "B".
    // The lobby is not told, so it still believes that the host is to move.
    ASSERT_TRUE(store->advance(stored->id, "", "B", MatchState::Open, "", clock));
    // Counted after the join, so that the messages of joining are left out of the comparison
    // below.
    const std::size_t heard = guest.received.size();
    lobby->receive(host, R"({"type":"take","letter":"C"})");
    EXPECT_EQ(store->load(made["match"])->letters, "B");
    // The host opened, so once B is on the board the move is the friend's. The answer comes from
    // the stored position, not from the one on which C was judged.
    EXPECT_EQ(host.received.back()["code"], "not_your_turn");
    // The guest hears of the letter that was kept, and of nothing else.
    ASSERT_EQ(guest.received.size(), heard + 1);
    EXPECT_EQ(guest.received.back()["letter"], "B");
}

// The time is passed in as an argument, so an hour goes by without waiting. At 5 a second that
// hour would add 18,000 passes if the bucket had no ceiling.
TEST(RateLimit, ABucketNeverHoldsMoreThanItsBurstHoweverLongTheQuiet)
{
    using namespace std::chrono_literals;
    // 5 a second, 10 at once: after an hour of quiet a flood still passes 10 and no more, and
    // then one more each fifth of a second.
    RateLimit limit(5, 10);
    // The bucket must start full even when the first call comes at the clock's zero.
    RateLimit::Clock::time_point at {};
    int passed = 0;
    for (int i = 0; i < 30; ++i)
        passed += limit.allow(at) ? 1 : 0;
    EXPECT_EQ(passed, 10);
    at += 1h;
    passed = 0;
    for (int i = 0; i < 100; ++i)
        passed += limit.allow(at) ? 1 : 0;
    EXPECT_EQ(passed, 10) << "after an hour's quiet";
    // After 100 ms only half a pass has come back (5 * 0.1 = 0.5). The refused call must not throw
    // that half away, or the call at 200 ms would fail too. The third call finds the pass already
    // spent.
    EXPECT_FALSE(limit.allow(at + 100ms));
    EXPECT_TRUE(limit.allow(at + 200ms));
    EXPECT_FALSE(limit.allow(at + 200ms));
}

// Both spellings of an option are tried, the value as the next argument and after an equals sign.
// The options are given in days but kept in seconds, the unit of the lobby's clock.
TEST(CommandLine, DaysAreCountedInDays)
{
    // Worked out by hand: 2 days are 172,800 seconds, 3 days 259,200.
    const CommandLine line = parseCommandLine({"--abandon-days", "2", "--claim-days=1"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.lobby.abandonAfter, 172800);
    EXPECT_EQ(line.lobby.claimAfter, 86400);
    const CommandLine defaults = parseCommandLine({});
    EXPECT_EQ(defaults.lobby.abandonAfter, 7 * 86400);
    EXPECT_EQ(defaults.lobby.claimAfter, 259200);
    // Zero, a negative number and 3651 lie outside the accepted range, and x is no number. Each
    // must give an error, not fall back to the default.
    for (const char* wrong : {"0", "x", "3651", "-1"})
        EXPECT_NE(parseCommandLine({"--claim-days", wrong}).error, "") << wrong;
}

// Length is counted in characters, not bytes: the accented "e" followed by 19 letters takes 21
// bytes but is 20 characters. The script row is refused for its 25 characters alone, as the
// shorter markup row shows. Control characters and malformed UTF-8 are refused at any length.
TEST(Names, TextOfAtMostTwentyCharacters)
{
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"", true}, {"Lia", true}, {"<script>alert(1)</script>", false}, // 25 characters
        {"<b>x</b>", true}, // markup is only text
        {std::string(20, 'a'), true}, {std::string(21, 'a'), false},
        {"\xc3\xa8" + std::string(19, 'a'), true}, // "e" with a grave accent: 20 characters
        {"Zo\xc3\xab\xf0\x9f\x99\x82", true}, {"a\nb", false}, {"a\x7f", false},
        {"\xc2\x85", false}, // a control character of the second range
        {"\xc3", false}, // cut in the middle of a character
        {"\xc0\xaf", false}, // an overlong "/"
        {"\xed\xa0\x80", false}, // a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(validName(c.name), c.valid) << c.name;
}

// The settings are asked of the store itself because `synchronous` belongs to a connection and not
// to the file; a second connection opened here would report its own value.
TEST(SqliteStore, EveryCommitSyncedInWriteAheadMode)
{
    const auto path = std::filesystem::temp_directory_path()
        / ("travolinde-durable-" + randomHex(6) + ".sqlite");
    {
        const auto store = openSqliteStore(path.string());
        const auto settings = store->durability();
        // Turned into a map for lookup by name. A setting that is missing makes at() throw, which
        // fails the test.
        const std::map<std::string, std::string> asked(settings.begin(), settings.end());
        EXPECT_EQ(asked.at("journal_mode"), "wal");
        // 2 is FULL: in WAL mode, NORMAL (1) may lose the last commits to a power cut.
        EXPECT_EQ(asked.at("synchronous"), "2");
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}

// Writes a database in the older layout by hand, opens it with the present store and plays on in
// it, so that a change to the tables cannot strand matches already under way.
TEST(SqliteStore, AFileWrittenBeforeTheTablesColumnsKeepsItsMatchesAndSeats)
{
    // The tables as the server wrote them before the seats became a person's own: the
    // friend's secret is the seat itself, and stays so.
    const auto path
        = std::filesystem::temp_directory_path() / ("travolinde-older-" + randomHex(6) + ".sqlite");
    SeededRandom random(11);
    const std::string cells = cellsText(letterCells(dealMatch(random, 0, Side::Player)));
    const std::string friendSecret = newSecret();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The match has opener 0, the player, and the one letter K, so the computer's seat is to move;
    // the seat row holds that seat as 1. The INSERTs name no columns, so their values must follow
    // the order of the CREATE statements.
    const std::string older
        = "CREATE TABLE matches (id TEXT PRIMARY KEY, cells TEXT NOT NULL, opener INTEGER NOT "
          "NULL, letters TEXT NOT NULL, state TEXT NOT NULL, record TEXT, created INTEGER NOT "
          "NULL, touched INTEGER NOT NULL, closed INTEGER);"
          "CREATE TABLE seats (hash TEXT PRIMARY KEY, match_id TEXT NOT NULL REFERENCES "
          "matches(id), seat INTEGER NOT NULL);"
          "INSERT INTO matches VALUES ('00000000000000aa', '"
        + cells + "', 0, 'K', 'open', NULL, 1, 1, NULL);" + "INSERT INTO seats VALUES ('"
        + sha256Hex(friendSecret) + "', '00000000000000aa', 1);";
    ASSERT_EQ(sqlite3_exec(db, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the store opens the same file, so that the store works without a second
    // connection beside it.
    sqlite3_close(db);
    {
        const auto store = openSqliteStore(path.string());
        Metrics metrics;
        Lobby lobby(*store, metrics, LobbyOptions {});
        FakeClient page, again;
        // Two pages use the same old secret. Both must get the seat itself: the second is not
        // turned into an onlooker, which the absent "watch" message shows.
        for (FakeClient* one : {&page, &again})
            lobby.receive(*one, Json {{"type", "join"}, {"secret", friendSecret}}.dump());
        for (FakeClient* one : {&page, &again}) {
            const Json position = lastOf(*one, "position");
            EXPECT_EQ(position["seat"], "computer");
            EXPECT_EQ(position["letters"], "K");
            EXPECT_EQ(lastOf(*one, "watch"), nullptr);
        }
        // Playing a letter proves that the seat can still move and that the new layout can write
        // to the old match.
        lobby.receive(page, R"({"type":"take","letter":"Q"})");
        EXPECT_EQ(store->load("00000000000000aa")->letters, "KQ");
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}

// The lobby with a clock of the test's own and its timers run by hand.
class TableOnSqlite : public LobbyOnSqlite {
protected:
    // The base opens the store and builds a first lobby, which is then replaced by one that also
    // has `after` set. The base must run first, since the new lobby needs its store.
    void SetUp() override
    {
        LobbyOnSqlite::SetUp();
        LobbyOptions options;
        options.clock = [this] { return clock; };
        // The delay is ignored and the task only queued, so nothing timed happens until the test
        // calls runTimers().
        options.after
            = [this](double, std::function<void()> task) { timers.push_back(std::move(task)); };
        lobby = std::make_unique<Lobby>(*store, metrics, options);
    }
    void runTimers()
    {
        // The list is emptied before the tasks run. A task that sets another timer then adds to
        // the new list, not to the one being walked, and that timer waits for the next call.
        for (auto& task : std::exchange(timers, {}))
            task();
    }
    std::vector<std::function<void()>> timers;
};

// A claim needs three things at once: it is the other's turn, the other's page is gone, and it has
// been gone for the set days, 3 by default.
TEST_F(TableOnSqlite, AWinClaimedOnlyAfterTheOtherToMoveIsAwayForTheSetDays)
{
    FakeClient host, guest;
    const Json made = created(host, "friend"); // the friend opens
    lobby->receive(guest, Json {{"type", "join"}, {"secret", made["friend_secret"]}}.dump());
    clock += 24 * 3600; // the friend's page stays a day: the absence counts from its leave
    lobby->leave(guest);
    // Leaving is announced only when the grace timer runs, so without this call the host would not
    // have heard "left".
    runTimers();
    EXPECT_EQ(lastOf(host, "presence")["event"], "left");
    // Returns whatever the host heard last, so the caller sees either the refusal or the end of
    // the match.
    const auto tryClaim = [&] {
        lobby->receive(host, R"({"type":"claim"})");
        return host.received.back();
    };
    clock += 3 * 24 * 3600 - 60; // a minute short of 3 days
    EXPECT_EQ(tryClaim()["code"], "not_claimable");
    // Now exactly 259,200 seconds after the leave: the limit itself is enough. Had the day before
    // the leave counted, the claim a minute earlier would have passed.
    clock += 60;
    const Json ended = tryClaim();
    EXPECT_EQ(ended["type"], "ended");
    EXPECT_EQ(ended["state"], "claimed");
    EXPECT_EQ(ended["result"], "player");
    const auto records = store->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find(R"("ended":"claimed","winner":"player")"), std::string::npos);
    EXPECT_TRUE(arena::readRecord(records[0]).record) << records[0];
}

// Each half lets 30 days go by, far over the limit, so the time cannot be the reason for the
// refusal.
TEST_F(TableOnSqlite, NoClaimWhileItIsTheClaimersTurnOrTheOtherIsThere)
{
    FakeClient host, guest;
    const Json made = created(host, "me"); // the host opens: its own turn
    lobby->receive(guest, Json {{"type", "join"}, {"secret", made["friend_secret"]}}.dump());
    lobby->leave(guest);
    runTimers();
    clock += 30 * 24 * 3600;
    lobby->receive(host, R"({"type":"claim"})");
    EXPECT_EQ(host.received.back()["code"], "not_claimable");
    // Passes the turn to the friend, which removes the first obstacle; from here on only the
    // friend's presence can stop the claim.
    lobby->receive(host, R"({"type":"take","letter":"A"})");
    FakeClient back;
    // On joining with the invitation the friend was sent a secret of their own. Coming back to the
    // seat takes that one, from whichever page.
    const std::string own = lastOf(guest, "seat")["secret"];
    lobby->receive(back, Json {{"type", "join"}, {"secret", own}}.dump());
    clock += 30 * 24 * 3600;
    lobby->receive(host, R"({"type":"claim"})");
    EXPECT_EQ(host.received.back()["code"], "not_claimable") << "the friend's page is there";
}

// A reload is a leave followed by a join before the grace timer runs. The order of the calls is
// the whole test: the timer must find the seat taken again and stay silent.
TEST_F(TableOnSqlite, AReloadWithinTheGraceIsToldToNobody)
{
    FakeClient host, guest, again;
    const Json made = created(host, "me");
    lobby->receive(guest, Json {{"type", "join"}, {"secret", made["friend_secret"]}}.dump());
    EXPECT_EQ(lastOf(host, "presence")["event"], "joined");
    const std::string own = lastOf(guest, "seat")["secret"];
    // Taken after "joined" was heard, so that any later message to the host, of whatever type,
    // would show as a difference.
    const std::size_t heard = host.received.size();
    lobby->leave(guest);
    lobby->receive(again, Json {{"type", "join"}, {"secret", own}}.dump());
    runTimers();
    EXPECT_EQ(host.received.size(), heard);
    // This time nobody returns before the timers run, so the host is told.
    lobby->leave(again);
    runTimers();
    EXPECT_EQ(lastOf(host, "presence")["event"], "left");
    EXPECT_EQ(lastOf(host, "presence")["here"], false);
    // The same page object joins again with its own secret. The host hears "back", not "joined",
    // because this seat was taken before.
    lobby->receive(guest, Json {{"type", "join"}, {"secret", own}}.dump());
    EXPECT_EQ(lastOf(host, "presence")["event"], "back");
}

} // namespace
