// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/lobby.h"
#include "server/metrics.h"
#include "server/store.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace travolinde::server {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8080;
    std::filesystem::path site; // the page's files; empty serves none
    std::vector<std::string> origins; // allowed besides the page's own host
    // WebSocket connections at most, and as many connections not yet upgraded (a new one
    // past that closes the oldest of those).
    std::size_t maxConnections = 10000;
    // After accept fails for want of a descriptor, the pause before trying again.
    std::chrono::milliseconds acceptPause {50};
    int abandonCheckSeconds = 3600;
};

// The page's files, /health, /metrics and the WebSocket endpoint /ws on one port, all on the
// thread that runs the io_context.
class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, ServerOptions options, Store& store, Lobby& lobby,
        Metrics& metrics);
    ~HttpServer();

    // Listens; throws std::system_error when the address cannot be had.
    void start();
    // Stops listening, tells every page with a close frame and ends the io_context once they
    // are closed, or after two seconds.
    void stop();
    std::uint16_t port() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Whether a WebSocket's Origin header may open one: absent (not a browser), the page's own
// host as the Host header gives it, or one of `allowed` (whole origins, "https://host:port").
bool originAllowed(
    const std::string& origin, const std::string& host, const std::vector<std::string>& allowed);

// The language of the page that stands in for a missing site: "en" where the Accept-Language
// header weighs English above Italian, else "it".
std::string pageLanguage(const std::string& acceptLanguage);

// That page: what is missing (the page's files, looked for in `site` when one was given) and
// the command that builds them, in `language`.
std::string missingSitePage(const std::string& language, const std::filesystem::path& site);

} // namespace travolinde::server
