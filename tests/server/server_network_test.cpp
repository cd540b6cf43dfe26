// SPDX-License-Identifier: GPL-3.0-or-later
// The server's front door without a browser: which origins may open a WebSocket, the page
// that stands in for a site not built yet and its language, where the store goes when none is
// given, and the socket options of a connection the server accepted, read from the server's
// own descriptor.
#include "server/http_server.h"
#include "server/lobby.h"
#include "server/options.h"
#include "server/secrets.h"
#include "server/store.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <arpa/inet.h>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace travolinde::server;

// A page's origin passes only when what follows its scheme equals the Host header as a whole, port
// included, or when the full origin is on the list. Comparing just the start would let row two
// through, and comparing just the end would let rows four and five through.
TEST(Origin, AForeignHostThatBeginsOrEndsLikeOursIsRefused)
{
    // The first row is the only one allowed, so a check that refused everything would fail here
    // too. Rows six to eight differ from it by a missing port, port 80 in place of 8080 and a
    // trailing slash: none of them is normalised into a match.
    const struct {
        const char* origin;
        const char* host;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", false},
        {"http://evil.example:8080", "127.0.0.1:8080", false},
        {"http://evil127.0.0.1:8080", "127.0.0.1:8080", false},
        {"http://evil.example.127.0.0.1:8080", "127.0.0.1:8080", false},
        {"http://127.0.0.1", "127.0.0.1:8080", false},
        {"http://127.0.0.1:80", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080/", "127.0.0.1:8080", false},
        {"https://play.example.org.evil.example", "127.0.0.1:8080", false},
        {"https://evil.example/https://play.example.org", "127.0.0.1:8080", false},
    };
    // The list holds whole origins, scheme included. The last two rows carry this entry as a
    // prefix and inside a path, so a substring search would wrongly accept them.
    const std::vector<std::string> listed = {"https://play.example.org"};
    for (const auto& c : cases)
        EXPECT_EQ(originAllowed(c.origin, c.host, listed), c.allowed) << c.origin << " " << c.host;
}

// Only the weights of English and Italian count. In the French row English has just 0.5, yet it
// wins because Italian is absent. A weight of zero, an unreadable one or one above 1 gives English
// nothing, and "english" is not the tag "en".
TEST(MissingSite, LanguageFromAcceptLanguageItalianUnlessEnglishWeighsMore)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "it"},
        {"en", "en"},
        {"en-US,en;q=0.9", "en"},
        {"EN-gb", "en"},
        {"it-IT,it;q=0.9,en;q=0.8", "it"},
        {"fr-FR, fr;q=0.9, en;q=0.5", "en"},
        {"de", "it"},
        {"*", "it"},
        {"en;q=0.4, it;q=0.6", "it"},
        {"it;q=0.1,en;q=0.2", "en"},
        {"en;q=0", "it"},
        {"en;q=0.5", "en"},
        {"en;q=nonsense", "it"},
        {"en;q=2", "it"},
        {"english", "it"},
        {" en ; q=0.7 , it ; q=0.3 ", "en"},
    };
    for (const auto& [header, language] : cases)
        EXPECT_EQ(pageLanguage(header), language) << "Accept-Language: " << header;
}

TEST(MissingSite, PageSaysWhatIsMissingAndTheCommandInEachLanguage)
{
    // The command is looked for in its escaped form, since the page is HTML and each ampersand of
    // the shell's && must be written as an entity.
    const std::string command = "cmake --preset web &amp;&amp; cmake --build --preset web";
    const std::string italian = missingSitePage("it", {});
    EXPECT_NE(italian.find("<html lang=\"it\">"), std::string::npos);
    EXPECT_NE(italian.find("manca la pagina"), std::string::npos);
    EXPECT_NE(italian.find(command), std::string::npos);
    EXPECT_NE(italian.find("--site"), std::string::npos);
    // This folder name holds markup characters on purpose. The Italian page above was given no
    // folder and must still name the option that sets one.
    const std::string english = missingSitePage("en", "/srv/<b>&site");
    EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.find("the page is missing"), std::string::npos);
    EXPECT_NE(english.find(command), std::string::npos);
    // The folder is named as text, whatever its name holds.
    EXPECT_NE(english.find("/srv/&lt;b&gt;&amp;site"), std::string::npos);
    // This searches the whole page, so the page's own markup must do without this tag as well, or
    // the check fails.
    EXPECT_EQ(english.find("<b>"), std::string::npos);
}

// The rows fix the order of choice: STATE_DIRECTORY first, then an absolute XDG_STATE_HOME, then
// an absolute HOME. With none of them usable the answer is an empty path. STATE_DIRECTORY may hold
// several folders split by colons, of which the first is taken, and there the file has another
// name.
TEST(DefaultStore, OutsideTheWorkingFolderInTheStateFolder)
{
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        const char* store;
    } cases[] = {
        {{{"HOME", "/home/ada"}}, "/home/ada/.local/state/travolinde/travolinde-server.sqlite"},
        {{{"HOME", "/home/ada"}, {"XDG_STATE_HOME", "/x/state"}},
            "/x/state/travolinde/travolinde-server.sqlite"},
        // A relative XDG_STATE_HOME is not to be used.
        {{{"HOME", "/home/ada"}, {"XDG_STATE_HOME", "state"}},
            "/home/ada/.local/state/travolinde/travolinde-server.sqlite"},
        {{{"HOME", "/home/ada"}, {"XDG_STATE_HOME", ""}},
            "/home/ada/.local/state/travolinde/travolinde-server.sqlite"},
        // systemd's StateDirectory=: the name the package's service has always used.
        {{{"HOME", "/home/ada"}, {"STATE_DIRECTORY", "/var/lib/travolinde-server"}},
            "/var/lib/travolinde-server/matches.sqlite"},
        {{{"STATE_DIRECTORY", "/var/lib/travolinde-server:/var/lib/other"}},
            "/var/lib/travolinde-server/matches.sqlite"},
        {{{"HOME", "relative"}}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // Stands in for getenv, so the rows need not alter the process's own environment. A
        // variable that is unset gives null, while one set to nothing gives an empty string; the
        // table has both cases. The pointer stays valid because the row outlives the call.
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(defaultStore(lookup).string(), c.store) << c.store;
    }
}

TEST(CommandLine, ShortHelpAndTheStoreGivenOrNot)
{
    EXPECT_TRUE(parseCommandLine({"-h"}).help);
    EXPECT_TRUE(parseCommandLine({"-h"}).error.empty());
    // storeGiven tells a store named by the user from one left to the default, which the store's
    // value alone would not show.
    EXPECT_FALSE(parseCommandLine({}).storeGiven);
    const CommandLine given = parseCommandLine({"--store", "x.sqlite"});
    EXPECT_TRUE(given.storeGiven);
    EXPECT_EQ(given.store, "x.sqlite");
    EXPECT_FALSE(parseCommandLine({"-x"}).error.empty());
}

// The TCP port a socket descriptor is bound to, and whether it is connected; -1 for any
// descriptor that is no TCP socket over IPv4.
int localPort(int fd, bool& connected)
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    // getsockname fails on descriptors that are not sockets, such as files and pipes, and the
    // family test drops IPv6 and Unix sockets. On this path `connected` is left as the caller set
    // it.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0
        || address.sin_family != AF_INET)
        return -1;
    sockaddr_in peer {};
    socklen_t peerSize = sizeof peer;
    // A listening socket has no peer, so getpeername fails on it; this is what sets the listener
    // apart from the connections it accepted.
    connected = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
    return ntohs(address.sin_port);
}

// Server and clients share one thread: the clients connect first, then the io_context runs so that
// the server can accept, and the server's descriptors are found by scanning this process's own.
TEST(Accept, EveryAcceptedSocketHasNoDelay)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("travolinde-accept-" + randomHex(6) + ".sqlite");
    {
        std::unique_ptr<Store> store = openSqliteStore(path.string());
        Metrics metrics;
        Lobby lobby(*store, metrics, LobbyOptions {});
        boost::asio::io_context io(1);
        ServerOptions options;
        // Port 0 lets the system pick a free port, so the real number can be asked for only after
        // start().
        options.port = 0;
        HttpServer server(io, options, *store, lobby, metrics);
        server.start();
        const int port = server.port();

        std::vector<int> clients;
        for (int i = 0; i < 3; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // The blocking connect returns although the io_context is not running yet, because the
            // kernel completes the handshake for a listening socket by itself.
            ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
            clients.push_back(fd);
        }
        // The server's side of each connection: in this process, bound to the server's port
        // and connected (the listener is not).
        std::vector<int> accepted;
        // At most 100 rounds of 10 ms, about a second of running. Each round scans afresh, so the
        // list is emptied first or a descriptor would be counted twice.
        for (int round = 0; round < 100 && accepted.size() < clients.size(); ++round) {
            io.run_for(std::chrono::milliseconds(10));
            accepted.clear();
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
                const int fd = std::stoi(entry.path().filename().string());
                bool connected = false;
                // The clients' descriptors are in this process too, but the server's port is their
                // peer's, not their own, so they do not match.
                if (localPort(fd, connected) == port && connected)
                    accepted.push_back(fd);
            }
        }
        ASSERT_EQ(accepted.size(), clients.size());
        for (const int fd : accepted) {
            // Starting from 0 means that the check passes only if getsockopt wrote a non-zero
            // value; the client's flag below starts from 1 for the same reason.
            int flag = 0;
            socklen_t size = sizeof flag;
            ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, &size), 0);
            EXPECT_NE(flag, 0) << "descriptor " << fd;
        }
        // The check above would pass on any socket if the option were on by default.
        int clientFlag = 1;
        socklen_t size = sizeof clientFlag;
        ASSERT_EQ(getsockopt(clients[0], IPPROTO_TCP, TCP_NODELAY, &clientFlag, &size), 0);
        EXPECT_EQ(clientFlag, 0);
        for (const int fd : clients)
            close(fd);
        server.stop();
        // Lets the handlers left over from stop() run before the objects they use are destroyed.
        // It returns sooner than 3 seconds if no work remains.
        io.run_for(std::chrono::seconds(3));
    }
    // SQLite in WAL mode may leave two companion files beside the database. Removing a file that
    // does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}

} // namespace
