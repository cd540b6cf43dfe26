// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace travolinde::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* mimeType(const std::filesystem::path& path)
{
    const std::string ext = lower(path.extension().string());
    static const std::pair<const char*, const char*> kTypes[]
        = {{".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
            {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
            {".json", "application/json"}, {".webmanifest", "application/manifest+json"},
            {".wasm", "application/wasm"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
            {".ico", "image/x-icon"}, {".txt", "text/plain; charset=utf-8"}};
    for (const auto& [suffix, type] : kTypes)
        if (ext == suffix)
            return type;
    return "application/octet-stream";
}

} // namespace

bool originAllowed(
    const std::string& origin, const std::string& host, const std::vector<std::string>& allowed)
{
    if (origin.empty())
        return true;
    for (const std::string& one : allowed)
        if (lower(one) == lower(origin))
            return true;
    const std::size_t scheme = origin.find("://");
    if (scheme == std::string::npos || host.empty())
        return false;
    return lower(origin.substr(scheme + 3)) == lower(host);
}

class WsSession;
class HttpSession;

struct HttpServer::State : std::enable_shared_from_this<HttpServer::State> {
    State(net::io_context& io, ServerOptions options, Store& store, Lobby& lobby, Metrics& metrics)
        : io(io)
        , options(std::move(options))
        , store(store)
        , lobby(lobby)
        , metrics(metrics)
        , acceptor(io)
        , abandonTimer(io)
        , stopTimer(io)
        , changes(io)
    {
    }

    net::io_context& io;
    ServerOptions options;
    Store& store;
    Lobby& lobby;
    Metrics& metrics;
    tcp::acceptor acceptor;
    net::steady_timer abandonTimer;
    net::steady_timer stopTimer;
    net::posix::stream_descriptor changes;
    std::set<WsSession*> sockets;
    std::set<std::weak_ptr<HttpSession>, std::owner_less<std::weak_ptr<HttpSession>>> pending;
    bool stopping = false;
    std::chrono::steady_clock::time_point stopAsked {};

    void accept();
    void watchChanges();
    void checkAbandoned();
    void waitForClosed();
};

// One page's WebSocket: its messages to the lobby, the lobby's answers out in order.
class WsSession final : public Client, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket socket, std::shared_ptr<HttpServer::State> server)
        : ws_(std::move(socket))
        , server_(std::move(server))
    {
    }

    void run(http::request<http::string_body> request)
    {
        websocket::stream_base::timeout timeouts
            = websocket::stream_base::timeout::suggested(beast::role_type::server);
        // Pings keep a quiet page's connection and find a vanished one.
        timeouts.idle_timeout = std::chrono::seconds(60);
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        // A message this long closes the connection; the lobby refuses anything over its own,
        // smaller limit with an error and goes on.
        ws_.read_message_max(64 * 1024);
        ws_.async_accept(
            request, [self = shared_from_this()](beast::error_code ec) { self->accepted(ec); });
    }

    void send(std::string message) override
    {
        if (closing_)
            return;
        if (out_.size() >= 1024) {
            // A page that reads nothing: its queue would grow without end.
            close(websocket::close_code::policy_error);
            return;
        }
        out_.push_back(std::move(message));
        if (out_.size() == 1)
            write();
    }

    void close(websocket::close_code code = websocket::close_code::going_away)
    {
        if (closing_)
            return;
        closing_ = true;
        closeCode_ = code;
        if (!writing_)
            sendClose();
    }

private:
    void accepted(beast::error_code ec)
    {
        if (ec)
            return;
        server_->sockets.insert(this);
        registered_ = true;
        ++server_->metrics.connections;
        if (server_->stopping) {
            close();
            return;
        }
        read();
    }

    void read()
    {
        ws_.async_read(buffer_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->readDone(ec); });
    }

    void readDone(beast::error_code ec)
    {
        if (ec) {
            gone();
            return;
        }
        if (!closing_) {
            const std::string text = beast::buffers_to_string(buffer_.data());
            if (ws_.got_text())
                server_->lobby.receive(*this, text);
            else
                server_->lobby.refuseBinary(*this);
        }
        buffer_.consume(buffer_.size());
        read();
    }

    void write()
    {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(net::buffer(out_.front()),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->written(ec); });
    }

    void written(beast::error_code ec)
    {
        writing_ = false;
        if (ec) {
            out_.clear();
            return;
        }
        out_.pop_front();
        if (closing_) {
            // What was queued before the close goes out first.
            if (!out_.empty())
                write();
            else
                sendClose();
            return;
        }
        if (!out_.empty())
            write();
    }

    void sendClose()
    {
        if (closeSent_)
            return;
        closeSent_ = true;
        ws_.async_close(closeCode_, [self = shared_from_this()](beast::error_code) {
            // The read under way ends with the peer's answer, or its timeout.
        });
    }

    void gone()
    {
        server_->lobby.leave(*this);
        if (registered_) {
            registered_ = false;
            server_->sockets.erase(this);
            --server_->metrics.connections;
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<HttpServer::State> server_;
    beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    bool registered_ = false;
    websocket::close_code closeCode_ = websocket::close_code::going_away;
};

// One HTTP connection: the page's files, /health and /metrics, and the upgrade to /ws.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, std::shared_ptr<HttpServer::State> server)
        : stream_(std::move(socket))
        , server_(std::move(server))
    {
    }

    void run()
    {
        server_->pending.insert(weak_from_this());
        read();
    }

    void cancel()
    {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

private:
    void read()
    {
        parser_.emplace();
        parser_->body_limit(8 * 1024);
        parser_->header_limit(16 * 1024);
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->readDone(ec); });
    }

    void readDone(beast::error_code ec)
    {
        if (ec) {
            finish();
            return;
        }
        http::request<http::string_body> request = parser_->release();
        if (websocket::is_upgrade(request)) {
            const std::string target(request.target());
            const std::string origin(request[http::field::origin]);
            const std::string host(request[http::field::host]);
            if (target != "/ws" || server_->stopping
                || server_->sockets.size() >= server_->options.maxConnections
                || !originAllowed(origin, host, server_->options.origins)) {
                if (!originAllowed(origin, host, server_->options.origins))
                    logLine("websocket refused: origin " + origin + " for host " + host);
                respond(request, http::status::forbidden, "text/plain", "forbidden\n");
                return;
            }
            stream_.expires_never();
            finish();
            std::make_shared<WsSession>(stream_.release_socket(), server_)->run(std::move(request));
            return;
        }
        handle(request);
    }

    void handle(const http::request<http::string_body>& request)
    {
        if (request.method() != http::verb::get && request.method() != http::verb::head)
            return respond(
                request, http::status::method_not_allowed, "text/plain", "method not allowed\n");
        std::string path(request.target());
        path = path.substr(0, path.find_first_of("?#"));
        if (path == "/health") {
            try {
                server_->store.ping();
                return respond(request, http::status::ok, "text/plain", "ok\n");
            } catch (const StoreError& failure) {
                ++server_->metrics.storeErrors;
                return respond(request, http::status::service_unavailable, "text/plain",
                    std::string("store unavailable: ") + failure.what() + "\n");
            }
        }
        if (path == "/metrics")
            return respond(request, http::status::ok, "text/plain; version=0.0.4",
                server_->metrics.text(server_->lobby.openMatches()));
        serveFile(request, path);
    }

    void serveFile(const http::request<http::string_body>& request, std::string path)
    {
        if (path.empty() || path.back() == '/')
            path += "index.html";
        // Only plain names below the site: no "..", no hidden files, no backslashes.
        bool plain = path.front() == '/' && server_->options.site != std::filesystem::path();
        for (std::size_t at = 1; plain && at < path.size(); ++at) {
            const char c = path[at];
            plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'
                || (c == '.' && path[at - 1] != '/' && path[at - 1] != '.')
                || (c == '/' && path[at - 1] != '/');
        }
        std::string body;
        const std::filesystem::path file = server_->options.site / path.substr(1);
        std::ifstream in(file, std::ios::binary);
        std::error_code ec;
        if (!plain || !in || std::filesystem::is_directory(file, ec))
            return respond(request, http::status::not_found, "text/plain", "not found\n");
        std::ostringstream content;
        content << in.rdbuf();
        respond(request, http::status::ok, mimeType(file), content.str());
    }

    void respond(const http::request<http::string_body>& request, http::status status,
        const char* type, std::string body)
    {
        auto response
            = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::server, "travolinde-server");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-cache");
        response->set("X-Content-Type-Options", "nosniff");
        response->keep_alive(request.keep_alive() && status != http::status::forbidden);
        const std::size_t size = body.size();
        if (request.method() != http::verb::head)
            response->body() = std::move(body);
        response->prepare_payload();
        if (request.method() == http::verb::head)
            response->content_length(size);
        http::async_write(stream_, *response,
            [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                if (ec || !response->keep_alive() || self->server_->stopping) {
                    self->cancel();
                    self->finish();
                    return;
                }
                self->read();
            });
    }

    void finish() { server_->pending.erase(weak_from_this()); }

    beast::tcp_stream stream_;
    std::shared_ptr<HttpServer::State> server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

void HttpServer::State::accept()
{
    acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (self->stopping)
            return;
        if (!ec)
            std::make_shared<HttpSession>(std::move(socket), self)->run();
        self->accept();
    });
}

void HttpServer::State::watchChanges()
{
    changes.async_wait(net::posix::stream_descriptor::wait_read,
        [self = shared_from_this()](beast::error_code ec) {
            if (ec || self->stopping)
                return;
            try {
                for (const Store::Change& change : self->store.takeChanges())
                    self->lobby.storeChanged(change);
            } catch (const StoreError& failure) {
                ++self->metrics.storeErrors;
                logLine(std::string("store error: ") + failure.what());
            }
            self->watchChanges();
        });
}

void HttpServer::State::checkAbandoned()
{
    lobby.closeAbandoned();
    abandonTimer.expires_after(std::chrono::seconds(options.abandonCheckSeconds));
    abandonTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec && !self->stopping)
            self->checkAbandoned();
    });
}

void HttpServer::State::waitForClosed()
{
    if (sockets.empty() || std::chrono::steady_clock::now() - stopAsked > std::chrono::seconds(2)) {
        io.stop();
        return;
    }
    stopTimer.expires_after(std::chrono::milliseconds(20));
    stopTimer.async_wait([self = shared_from_this()](beast::error_code) { self->waitForClosed(); });
}

HttpServer::HttpServer(
    net::io_context& io, ServerOptions options, Store& store, Lobby& lobby, Metrics& metrics)
    : state_(std::make_shared<State>(io, std::move(options), store, lobby, metrics))
{
}

HttpServer::~HttpServer() = default;

void HttpServer::start()
{
    State& s = *state_;
    const tcp::endpoint endpoint(net::ip::make_address(s.options.bind), s.options.port);
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(net::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(net::socket_base::max_listen_connections);
    s.accept();
    const int fd = s.store.changesDescriptor();
    if (fd >= 0) {
        // The store owns its descriptor: the watch gets a copy of its own to close.
        s.changes.assign(::dup(fd));
        s.watchChanges();
    }
    s.checkAbandoned();
}

void HttpServer::stop()
{
    State& s = *state_;
    if (s.stopping)
        return;
    s.stopping = true;
    s.stopAsked = std::chrono::steady_clock::now();
    beast::error_code ignored;
    s.acceptor.close(ignored);
    s.abandonTimer.cancel();
    s.changes.cancel(ignored);
    for (const auto& weak : std::set(s.pending))
        if (const auto session = weak.lock())
            session->cancel();
    for (WsSession* session : std::set(s.sockets))
        session->close();
    s.waitForClosed();
}

std::uint16_t HttpServer::port() const
{
    return state_->acceptor.local_endpoint().port();
}

} // namespace travolinde::server
