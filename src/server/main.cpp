// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde-server: two people's matches through a server that keeps every letter.

#include "server/http_server.h"
#include "server/lobby.h"
#include "server/options.h"

#include "platform/messages.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

using namespace travolinde::server;

// The page's files: given, else installed beside the program, else the web build's folder of
// the same build tree.
std::filesystem::path defaultSite(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = argv0;
    const std::filesystem::path dir = self.parent_path();
    for (const std::filesystem::path& candidate :
        {dir / "site", dir / ".." / "share" / "travolinde" / "site", dir / ".." / "web" / "site"})
        if (std::filesystem::is_regular_file(candidate / "index.html", ec))
            return candidate.lexically_normal();
    return {};
}

int writeOut(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()
        || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "travolinde-server: impossibile scrivere l'uscita standard\n");
        return 74;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The usage text in the person's language; the protocol and the records stay as they are.
    travolinde::chooseLanguage();
    CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "travolinde-server: %s\n%s", line.error.c_str(),
            travolinde::tr("Prova 'travolinde-server --help'.\n"));
        return kUsageStatus;
    }
    if (line.help)
        return writeOut(helpText());
    if (line.version)
        return writeOut(versionText());

    if (!line.storeGiven) {
        // Never in the folder the server is started from, which may be the source tree.
        const std::filesystem::path file = defaultStore(&std::getenv);
        if (file.empty()) {
            std::fprintf(stderr,
                "travolinde-server: nessuna cartella di stato (HOME, XDG_STATE_HOME): "
                "serve --store\n");
            return kStartStatus;
        }
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            std::fprintf(stderr, "travolinde-server: %s: %s\n", file.parent_path().c_str(),
                ec.message().c_str());
            return kStartStatus;
        }
        line.store = file.string();
    }

    std::unique_ptr<Store> store;
    try {
        store = openStore(line.store);
        if (line.exportRecords) {
            std::string text;
            for (const std::string& record : store->records())
                text += record;
            return writeOut(text);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "travolinde-server: archivio: %s\n", failure.what());
        return kStartStatus;
    }
    if (!line.siteGiven)
        line.server.site = defaultSite(argv[0]);

    boost::asio::io_context io(1);
    // The letters read in one turn of the loop are kept in one transaction.
    line.lobby.defer
        = [&io](std::function<void()> task) { boost::asio::post(io, std::move(task)); };
    // The lobby's timers (a seat's grace period, the waiting pages' heartbeat), each its own.
    line.lobby.after = [&io](double seconds, std::function<void()> task) {
        auto timer = std::make_shared<boost::asio::steady_timer>(io,
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds)));
        timer->async_wait([timer, task = std::move(task)](const boost::system::error_code& ec) {
            if (!ec)
                task();
        });
    };
    Metrics metrics;
    Lobby lobby(*store, metrics, line.lobby);
    HttpServer server(io, line.server, *store, lobby, metrics);
    try {
        server.start();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "travolinde-server: %s:%u: %s\n", line.server.bind.c_str(),
            static_cast<unsigned>(line.server.port), failure.what());
        return kStartStatus;
    }
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int number) {
        if (ec)
            return;
        logLine(std::string("stopping on ") + (number == SIGINT ? "SIGINT" : "SIGTERM"));
        server.stop();
    });
    // The first line says where the matches are kept (a connection string may hold a
    // password: only its kind is said).
    std::error_code absoluteFailed;
    const std::string storeShown = line.store.find("://") != std::string::npos
        ? std::string("postgresql")
        : std::filesystem::absolute(line.store, absoluteFailed).string();
    logLine("listening on http://" + line.server.bind + ":" + std::to_string(server.port())
        + " store=" + storeShown
        + " site=" + (line.server.site.empty() ? "(none)" : line.server.site.string()));
    io.run();
    logLine("stopped");
    return 0;
}
