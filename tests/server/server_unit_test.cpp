// SPDX-License-Identifier: GPL-3.0-or-later
// The server's parts without the network: the digest that stands for a seat's secret, the
// deal's stored form, the origin check, and the lobby on a real SQLite file with a clock of
// the test's own.
#include "arena/record_reader.h"
#include "engine/replay.h"
#include "platform/seeds.h"
#include "server/http_server.h"
#include "server/lobby.h"
#include "server/secrets.h"
#include "server/sha256.h"
#include "server/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace {

using namespace travolinde;
using namespace travolinde::server;
using Json = nlohmann::json;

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

TEST(Secrets, HaveTheFormAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string secret = newSecret();
        EXPECT_TRUE(isSecretForm(secret)) << secret;
        EXPECT_TRUE(seen.insert(secret).second);
    }
    for (const char* wrong : {"", "00", "0123456789abcdef0123456789abcdeF",
             "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"})
        EXPECT_FALSE(isSecretForm(wrong)) << wrong;
}

TEST(Cells, StoredFormRoundTripsAndRefusesDamage)
{
    SeededRandom random(7);
    const Match match = dealMatch(random, 0, Side::Player);
    const std::string text = cellsText(letterCells(match));
    ASSERT_EQ(parseCells(text), letterCells(match));
    for (const std::string& damaged : {text.substr(0, text.rfind(' ')), text + " 1,1",
             std::string("25,0") + text.substr(text.find(' ')), std::string("x") + text,
             std::string("3;4") + text.substr(text.find(' '))})
        EXPECT_FALSE(parseCells(damaged)) << damaged;
}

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

struct FakeClient final : Client {
    std::vector<Json> received;
    void send(std::string message) override { received.push_back(Json::parse(message)); }
};

class LobbyOnSqlite : public testing::Test {
protected:
    void SetUp() override
    {
        path = std::filesystem::temp_directory_path()
            / ("travolinde-lobby-" + randomHex(6) + ".sqlite");
        store = openSqliteStore(path.string());
        LobbyOptions options;
        options.clock = [this] { return clock; };
        lobby = std::make_unique<Lobby>(*store, metrics, options);
    }
    void TearDown() override
    {
        lobby.reset();
        store.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    Json created(FakeClient& host, const char* starts)
    {
        lobby->receive(host, Json {{"type", "create"}, {"starts", starts}}.dump());
        return host.received.at(0);
    }

    std::filesystem::path path;
    std::unique_ptr<Store> store;
    Metrics metrics;
    std::unique_ptr<Lobby> lobby;
    std::int64_t clock = 1'800'000'000;
};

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

TEST_F(LobbyOnSqlite, UntouchedMatchesCloseAsAbandonedWithARecordTheArenaReads)
{
    FakeClient host, stale;
    created(host, "me");
    lobby->receive(host, R"({"type":"take","letter":"K"})");
    clock += 3 * 24 * 3600;
    created(stale, "friend");
    clock += 5 * 24 * 3600; // the first untouched for 8 days, the second for 5
    EXPECT_EQ(lobby->closeAbandoned(), 1);
    EXPECT_EQ(host.received.back()["type"], "position");
    EXPECT_EQ(host.received.back()["state"], "abandoned");
    EXPECT_EQ(host.received.back()["result"], "abandoned");
    EXPECT_EQ(stale.received.back()["state"], "open");
    lobby->receive(host, R"({"type":"take","letter":"L"})");
    EXPECT_EQ(host.received.back()["code"], "match_over");
    const auto records = store->records();
    ASSERT_EQ(records.size(), 1u);
    const arena::ReadRecord read = arena::readRecord(records[0]);
    ASSERT_TRUE(read.record) << read.error << " in " << records[0];
    EXPECT_EQ(read.record->letters, "K");
    EXPECT_FALSE(read.record->result.has_value()) << "abandoned";
    EXPECT_EQ(read.record->level, 0);
}

TEST_F(LobbyOnSqlite, ALetterTheStoreRefusesIsToldToNobody)
{
    FakeClient host, guest;
    const Json made = created(host, "me");
    lobby->receive(guest, Json {{"type", "join"}, {"secret", made["friend_secret"]}}.dump());
    // Another writer changes the match behind this lobby's back: the letter it judged on an
    // old position must not be kept or told.
    const auto stored = store->load(made["match"]);
    ASSERT_TRUE(store->advance(stored->id, "", "B", "open", "", clock));
    const std::size_t heard = guest.received.size();
    lobby->receive(host, R"({"type":"take","letter":"C"})");
    EXPECT_EQ(store->load(made["match"])->letters, "B");
    EXPECT_EQ(host.received.back()["code"], "not_your_turn");
    // The guest hears of the letter that was kept, and of nothing else.
    ASSERT_EQ(guest.received.size(), heard + 1);
    EXPECT_EQ(guest.received.back()["letter"], "B");
}

} // namespace
