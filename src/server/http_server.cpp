// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <deque>
#include <fstream>
#include <list>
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

// The cast to unsigned char matters: std::tolower takes an int and is undefined for a negative
// char, which a byte above 127 can be.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The type goes by the last extension, lowercased first, so "LOGO.PNG" gets image/png. A name
// without a listed extension gets the generic binary type, and as respond() sends nosniff the
// browser won't guess another.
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

// Strips the spaces and tabs that HTTP allows around header values. The result is a copy, so it
// may outlive the text behind the view.
std::string trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// Works in one pass over the input, so the "&" of an inserted entity is not escaped again: "a<b"
// becomes "a&lt;b".
std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A line on standard error for an event that may repeat many times a second: at most one a
// second, with the count of those left out since the last.
class ThrottledLog {
public:
    // Events at 0, 0.2, 0.5 and 1.1 seconds give two lines: the first at once, and the fourth with
    // "(2 more since the last line)". Skipped events don't move last_, so a steady stream still
    // gets its line each second. A count left after the last burst waits for the next event.
    void write(const std::string& event)
    {
        const auto now = std::chrono::steady_clock::now();
        if (written_ && now - last_ < std::chrono::seconds(1)) {
            ++skipped_;
            return;
        }
        logLine(skipped_ == 0
                ? event
                : event + " (" + std::to_string(skipped_) + " more since the last line)");
        written_ = true;
        last_ = now;
        skipped_ = 0;
    }

private:
    // Until the first line is written, last_ holds only the clock's epoch, which must not be
    // compared with the present.
    bool written_ = false;
    std::chrono::steady_clock::time_point last_ {};
    long skipped_ = 0;
};

} // namespace

// Italian is the default: English needs a strictly higher weight. "fr-CH, fr;q=0.9, en;q=0.8"
// gives English 0.8 against 0, so "en"; an empty header, a tie, or neither language named gives
// "it".
std::string pageLanguage(const std::string& acceptLanguage)
{
    // "fr-CH, fr;q=0.9, en;q=0.8": each language with its weight, 1 when none is given.
    double italian = 0;
    double english = 0;
    std::string_view rest = acceptLanguage;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string item = trimmed(rest.substr(0, comma));
        // An empty view after the last item ends the loop. Without a comma, the substr above has
        // already taken the whole rest, since its count is npos.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        std::string tag = lower(trimmed(std::string_view(item).substr(0, semicolon)));
        // Only the primary language counts: "en-GB" becomes "en". Without a hyphen find() gives
        // npos and the tag stays whole.
        tag = tag.substr(0, tag.find('-'));
        double weight = 1;
        if (semicolon != std::string::npos) {
            const std::string parameter
                = lower(trimmed(std::string_view(item).substr(semicolon + 1)));
            // An item whose parameter is not a weight is skipped whole, not counted with weight 1.
            if (!parameter.starts_with("q="))
                continue;
            const char* end = parameter.data() + parameter.size();
            const auto [at, ec] = std::from_chars(parameter.data() + 2, end, weight);
            // The number must fill the parameter and lie between 0 and 1: "q=0.8x" and "q=1.5"
            // drop their item. The error code has to be checked because a failed from_chars leaves
            // weight at its earlier 1.
            if (ec != std::errc() || at != end || weight < 0 || weight > 1)
                continue;
        }
        if (tag == "it")
            italian = std::max(italian, weight);
        else if (tag == "en")
            english = std::max(english, weight);
    }
    return english > italian ? "en" : "it";
}

// The page for a server without built files, in one of two languages; any language but "en" gives
// Italian. It tells apart no folder at all and a folder without its index.
std::string missingSitePage(const std::string& language, const std::filesystem::path& site)
{
    const bool english = language == "en";
    // This piece already holds markup, so only the folder's name is escaped, and the whole is
    // later inserted as it is.
    const std::string where = site.empty()
        ? (english ? "No folder was given with <code>--site</code>, and none was found beside "
                     "the program."
                   : "Nessuna cartella data con <code>--site</code>, e nessuna trovata accanto "
                     "al programma.")
        : (english ? "The folder <code>" + htmlEscaped(site.string())
                    + "</code> holds no <code>index.html</code>."
                   : "La cartella <code>" + htmlEscaped(site.string())
                    + "</code> non ha <code>index.html</code>.");
    std::string page = std::string("<!doctype html>\n<html lang=\"") + (english ? "en" : "it")
        + "\">\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    if (english)
        page += "<title>TRAVOLINDE: the page is missing</title>\n"
                "<h1>TRAVOLINDE</h1>\n"
                "<p>The server is running, but it has no files of the game's page to serve. "
            + where
            + "</p>\n"
              "<p>From the sources, with Debian's emscripten (<code>apt-get install emscripten "
              "librsvg2-bin</code>), the page is built by:</p>\n"
              "<pre>cmake --preset web &amp;&amp; cmake --build --preset web</pre>\n"
              "<p>Then start the server again: it finds <code>build/web/site</code> by itself, "
              "or give it <code>--site build/web/site</code>.</p>\n";
    else
        page += "<title>TRAVOLINDE: manca la pagina</title>\n"
                "<h1>TRAVOLINDE</h1>\n"
                "<p>Il server e' in funzione, ma non ha i file della pagina del gioco. "
            + where
            + "</p>\n"
              "<p>Dai sorgenti, con emscripten di Debian (<code>apt-get install emscripten "
              "librsvg2-bin</code>), la pagina si costruisce con:</p>\n"
              "<pre>cmake --preset web &amp;&amp; cmake --build --preset web</pre>\n"
              "<p>Poi si riavvia il server: trova <code>build/web/site</code> da solo, "
              "oppure gliela si indica con <code>--site build/web/site</code>.</p>\n";
    return page;
}

// Decides whether a WebSocket handshake may go on. An origin passes when it is absent, when it
// equals an entry of the list, scheme included, or when its part after the scheme equals the Host
// header. Case is ignored throughout.
bool originAllowed(
    const std::string& origin, const std::string& host, const std::vector<std::string>& allowed)
{
    // Browsers send an Origin with a WebSocket handshake; a client that sends none is let through.
    if (origin.empty())
        return true;
    for (const std::string& one : allowed)
        if (lower(one) == lower(origin))
            return true;
    const std::size_t scheme = origin.find("://");
    // The origin "null", which browsers send for pages without one of their own, has no scheme and
    // ends here unless the list names it.
    if (scheme == std::string::npos || host.empty())
        return false;
    // The port is part of the comparison: a page on port 8443 matches only a Host header that also
    // says 8443.
    return lower(origin.substr(scheme + 3)) == lower(host);
}

class WsSession;
class HttpSession;

// What the server, its sessions and its handlers share. Each handler holds a shared_ptr to it, so
// it can outlive the HttpServer, while the loop, store, lobby and metrics are plain references and
// must outlive it. Nothing here locks, so the loop has to run on one thread.
struct HttpServer::State : std::enable_shared_from_this<HttpServer::State> {
    State(net::io_context& io, ServerOptions options, Store& store, Lobby& lobby, Metrics& metrics)
        : io(io)
        , options(std::move(options))
        , store(store)
        , lobby(lobby)
        , metrics(metrics)
        , acceptor(io)
        , acceptTimer(io)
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
    net::steady_timer acceptTimer;
    net::steady_timer abandonTimer;
    net::steady_timer stopTimer;
    net::posix::stream_descriptor changes;
    // Plain pointers that own nothing: a session enters after its handshake and takes itself out
    // in gone(). The size is what the upgrade is measured against, and stop() waits for it to
    // reach zero.
    std::set<WsSession*> sockets;
    // The connections not yet WebSocket, the oldest first; each takes itself out when it ends
    // or becomes a WebSocket.
    std::list<HttpSession*> pending;
    // Separate logs, so that a burst of failed accepts doesn't swallow the lines about closed
    // connections, nor the reverse.
    ThrottledLog acceptLog;
    ThrottledLog evictLog;
    // Set once, by stop(). Handlers check it besides their error code, because one that was
    // already queued when its timer was cancelled still arrives without an error.
    bool stopping = false;
    std::chrono::steady_clock::time_point stopAsked {};

    void accept();
    void acceptFailed(const beast::error_code& ec);
    void makeRoom();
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

    // The session must already belong to a shared_ptr. From here on the handlers keep it alive,
    // and it ends when the last of them lets go.
    void run(http::request<http::string_body> request)
    {
        websocket::stream_base::timeout timeouts
            = websocket::stream_base::timeout::suggested(beast::role_type::server);
        // Pings keep a quiet page's connection and find a vanished one.
        timeouts.idle_timeout = std::chrono::seconds(60);
        // Beast pings once half of the idle time has passed in silence, here 30 of the 60 seconds;
        // a peer that doesn't answer by the end fails the read, which leads to gone().
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        // A message this long closes the connection; the lobby refuses anything over its own,
        // smaller limit with an error and goes on.
        ws_.read_message_max(64 * 1024);
        ws_.async_accept(
            request, [self = shared_from_this()](beast::error_code ec) { self->accepted(ec); });
    }

    // Beast allows one write at a time, so messages queue here. Only the message that makes the
    // queue one long starts a write; written() then sends the others in order. The message being
    // written stays at the front, so a length above one means a write is already under way.
    void send(std::string message) override
    {
        if (closing_)
            return;
        // The message that finds 1024 others waiting is dropped, not queued.
        if (out_.size() >= 1024) {
            // A page that reads nothing: its queue would grow without end.
            close(websocket::close_code::policy_error);
            return;
        }
        out_.push_back(std::move(message));
        if (out_.size() == 1)
            write();
    }

    // The first call fixes the code; later ones do nothing. From then on send() takes no more
    // messages. With a write under way the close frame is left to written(), because it must
    // follow what is queued.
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
        // A failed handshake leaves nothing to undo: the session is not yet in sockets, and it
        // ends as this handler lets go of it.
        if (ec)
            return;
        server_->sockets.insert(this);
        registered_ = true;
        ++server_->metrics.connections;
        // stop() may have run during the handshake, when its walk over sockets could not find this
        // session, so the close happens here.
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
        // The single way out of the reading loop: the peer's close, a timeout, an oversized
        // message and a broken connection all arrive as an error.
        if (ec) {
            gone();
            return;
        }
        // While closing, incoming messages are thrown away, but the reading goes on so that the
        // peer's close frame is seen.
        if (!closing_) {
            const std::string text = beast::buffers_to_string(buffer_.data());
            if (ws_.got_text())
                server_->lobby.receive(*this, text);
            else
                server_->lobby.refuseBinary(*this);
        }
        // Beast appends to the buffer, so without this the next message would arrive glued to this
        // one.
        buffer_.consume(buffer_.size());
        read();
    }

    // Call it only with a message queued and no write under way.
    void write()
    {
        writing_ = true;
        ws_.text(true);
        // The buffer points into the queue's front string, which must stay put until written(). A
        // deque's push_back doesn't move its elements, so send() may add more meanwhile.
        ws_.async_write(net::buffer(out_.front()),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->written(ec); });
    }

    void written(beast::error_code ec)
    {
        writing_ = false;
        // After a failed write the rest can't be delivered. The session is not ended here:
        // readDone() does that when the read fails.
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

    // Reached from close() when nothing is being written, otherwise from written() once the queue
    // is empty.
    void sendClose()
    {
        if (closeSent_)
            return;
        closeSent_ = true;
        ws_.async_close(closeCode_, [self = shared_from_this()](beast::error_code) {
            // The read under way ends with the peer's answer, or its timeout.
        });
    }

    // The lobby is told first, while the object still exists, since this handler may hold the last
    // reference. The flag keeps the connection count paired with the increase in accepted().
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

    // Catches a session that ends without having left the list itself, which would otherwise keep
    // a dangling pointer. finish() may run more than once.
    ~HttpSession() { finish(); }

    void run()
    {
        // New sessions go to the back, so the front is the oldest. A list's iterator stays valid
        // while others come and go, so finish() can erase this very entry later.
        place_ = server_->pending.insert(server_->pending.end(), this);
        read();
    }

    // Closing the socket makes the read or write under way end with an error, and its handler then
    // releases the session. Shutdown errors are ignored, as the peer may already be gone.
    void cancel()
    {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    // Closed to make room for a newer connection: no longer counted from now on.
    void evict()
    {
        // Leaving the list must come first: makeRoom() loops on its size, and the read's handler,
        // which would also remove the entry, runs only after that loop.
        finish();
        cancel();
    }

private:
    void read()
    {
        // A Beast parser serves one message, so each request gets a new one. buffer_ stays,
        // because it may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(8 * 1024);
        parser_->header_limit(16 * 1024);
        // Set once per request, this deadline covers both reading it and writing its answer. It
        // also closes a kept connection that sends nothing for 30 seconds.
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->readDone(ec); });
    }

    void readDone(beast::error_code ec)
    {
        // A timeout, a request over the limits, a closed peer and cancel() all end here, without
        // an answer.
        if (ec) {
            finish();
            return;
        }
        http::request<http::string_body> request = parser_->release();
        if (websocket::is_upgrade(request)) {
            const std::string target(request.target());
            const std::string origin(request[http::field::origin]);
            const std::string host(request[http::field::host]);
            // The target must match exactly, so "/ws?x=1" is refused too. Only finished handshakes
            // count towards the limit.
            if (target != "/ws" || server_->stopping
                || server_->sockets.size() >= server_->options.maxConnections
                || !originAllowed(origin, host, server_->options.origins)) {
                // Of the reasons for refusal only the origin is logged, so the test is repeated
                // here to single it out.
                if (!originAllowed(origin, host, server_->options.origins))
                    logLine("websocket refused: origin " + origin + " for host " + host);
                respond(request, http::status::forbidden, "text/plain", "forbidden\n");
                return;
            }
            // The WebSocket brings its own timeouts, so the HTTP deadline ends here.
            stream_.expires_never();
            // Out of the list before the socket is given away, so that neither makeRoom() nor
            // stop() reaches a session that no longer has one.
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
        // Drops the query: "/index.html?v=3" asks for "/index.html".
        path = path.substr(0, path.find_first_of("?#"));
        // Asks the store each time, so the answer is 503 while the store fails, even though the
        // server itself runs.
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
        // A folder's address stands for its index: "/" becomes "/index.html".
        if (path.empty() || path.back() == '/')
            path += "index.html";
        std::error_code ec;
        const std::filesystem::path& site = server_->options.site;
        if (path == "/index.html"
            && (site.empty() || !std::filesystem::is_regular_file(site / "index.html", ec))) {
            // A first start from the sources before the page was built: say what to do.
            return respond(request, http::status::not_found, "text/html; charset=utf-8",
                missingSitePage(
                    pageLanguage(std::string(request[http::field::accept_language])), site),
                true);
        }
        // Only plain names below the site: no "..", no hidden files, no backslashes.
        bool plain = path.front() == '/' && server_->options.site != std::filesystem::path();
        // Characters are tested as sent, without decoding, so any "%" is refused. A dot may not
        // follow a slash or another dot: "/app.min.js" passes, "/a/../b" stops at its first dot.
        // Starting at 1 makes path[at - 1] valid.
        for (std::size_t at = 1; plain && at < path.size(); ++at) {
            const char c = path[at];
            plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'
                || (c == '.' && path[at - 1] != '/' && path[at - 1] != '.')
                || (c == '/' && path[at - 1] != '/');
        }
        std::string body;
        // The leading slash has to go: joining an absolute path would replace the site's folder
        // instead of extending it.
        const std::filesystem::path file = server_->options.site / path.substr(1);
        std::ifstream in(file, std::ios::binary);
        // The folder test is needed because on POSIX systems opening a directory as a stream can
        // succeed.
        if (!plain || !in || std::filesystem::is_directory(file, ec))
            return respond(request, http::status::not_found, "text/plain", "not found\n");
        std::ostringstream content;
        // An empty file sets only the stream's fail flag, and str() is still empty, so it is
        // answered with 200 and no body.
        content << in.rdbuf();
        respond(request, http::status::ok, mimeType(file), content.str());
    }

    void respond(const http::request<http::string_body>& request, http::status status,
        const char* type, std::string body, bool byLanguage = false)
    {
        // async_write doesn't copy the message, so the handler shares ownership of the response
        // until the write is over.
        auto response
            = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::server, "travolinde-server");
        // Tells caches to keep the two languages of the page apart.
        if (byLanguage)
            response->set(http::field::vary, "Accept-Language");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-cache");
        response->set("X-Content-Type-Options", "nosniff");
        // The client's wish decides, except after a 403, which ends the connection.
        response->keep_alive(request.keep_alive() && status != http::status::forbidden);
        // Measured before the body is moved away. HEAD must report the length GET would send, and
        // prepare_payload() would set 0 for the missing body, so content_length() corrects it
        // afterwards.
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
                // The next request on the same connection starts over, with a new parser and a new
                // deadline.
                self->read();
            });
    }

    void finish()
    {
        if (place_) {
            server_->pending.erase(*place_);
            place_.reset();
        }
    }

    beast::tcp_stream stream_;
    std::shared_ptr<HttpServer::State> server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    // Empty before run() and once the session has left the list, which lets finish() be called
    // again without harm.
    std::optional<std::list<HttpSession*>::iterator> place_;
};

void HttpServer::State::accept()
{
    acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        // Returning without a new accept ends the chain and releases this handler's hold on the
        // state.
        if (self->stopping)
            return;
        if (ec) {
            self->acceptFailed(ec);
            return;
        }
        // Each letter's news is one small write: without this the kernel holds it back until
        // the page acknowledges the one before, up to the peer's delayed ACK.
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        // Room is made before the newcomer joins the list, so it can't be the one closed for its
        // own arrival.
        self->makeRoom();
        std::make_shared<HttpSession>(std::move(socket), self)->run();
        self->accept();
    });
}

void HttpServer::State::acceptFailed(const beast::error_code& ec)
{
    // Out of descriptors the connection stays in the kernel's queue and the next accept fails
    // at once: trying again straight away would spin on one core. A pause lets the sessions
    // that end give their descriptors back; /health is served as soon as one is free.
    // accept's errors are the system's errno values: read as such, without a call through
    // Boost's error categories.
    const int code = ec.value();
    const bool outOfDescriptors
        = code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
    acceptLog.write("accept failed: " + std::generic_category().message(code)
        + (outOfDescriptors
                ? "; accepting again in " + std::to_string(options.acceptPause.count()) + " ms"
                : ""));
    // Other errors concern one connection and get only a 1 ms pause; the retry goes through the
    // timer in both cases, so stop() can cancel it.
    acceptTimer.expires_after(
        outOfDescriptors ? options.acceptPause : std::chrono::milliseconds(1));
    acceptTimer.async_wait([self = shared_from_this()](beast::error_code waited) {
        if (!waited && !self->stopping)
            self->accept();
    });
}

void HttpServer::State::makeRoom()
{
    // Connections that never become WebSockets are held to the same count as those that do:
    // the oldest of them gives its place to the newcomer, so that idle sockets cannot keep
    // /health or a new page out.
    while (!pending.empty() && pending.size() >= options.maxConnections) {
        // Its read under way holds it until the closed socket ends that read.
        pending.front()->evict();
        evictLog.write("connections not yet WebSocket at the limit of "
            + std::to_string(options.maxConnections) + ": the oldest closed");
    }
}

void HttpServer::State::watchChanges()
{
    // The wait reports one readiness and is then spent, so the handler arms it again, also after a
    // store error: that is counted and logged, and the watch goes on.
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
    // The first check runs at once, and each later one abandonCheckSeconds after the one before
    // has finished.
    lobby.closeAbandoned();
    abandonTimer.expires_after(std::chrono::seconds(options.abandonCheckSeconds));
    abandonTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec && !self->stopping)
            self->checkAbandoned();
    });
}

void HttpServer::State::waitForClosed()
{
    // Looks again every 20 ms until the WebSockets have closed, for about 2 seconds at most, so a
    // page that never answers the close can't hold up the exit. Plain HTTP sessions are not waited
    // for.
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

// Drops only this object's hold on the state; handlers still waiting keep theirs. Ending them is
// the work of stop().
HttpServer::~HttpServer() = default;

// The address and the acceptor's calls report failure by throwing, so a port already in use
// reaches the caller before any accept has begun.
void HttpServer::start()
{
    State& s = *state_;
    const tcp::endpoint endpoint(net::ip::make_address(s.options.bind), s.options.port);
    s.acceptor.open(endpoint.protocol());
    // Lets a restarted server bind its port while connections of the previous run linger in
    // TIME_WAIT.
    s.acceptor.set_option(net::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(net::socket_base::max_listen_connections);
    s.accept();
    const int fd = s.store.changesDescriptor();
    // A negative descriptor means there is nothing to watch, and the server runs without it.
    if (fd >= 0) {
        // The store owns its descriptor: the watch gets a copy of its own to close.
        s.changes.assign(::dup(fd));
        s.watchChanges();
    }
    // Once the loop runs, after the line that says where the server listens and keeps its
    // matches: that line comes first in the log.
    net::post(s.io, [self = state_] {
        // stop() may come before the loop reaches this handler.
        if (!self->stopping)
            self->checkAbandoned();
    });
}

// A second call does nothing. The flag is set before anything is cancelled, so handlers that still
// run see it and start no new work.
void HttpServer::stop()
{
    State& s = *state_;
    if (s.stopping)
        return;
    s.stopping = true;
    s.stopAsked = std::chrono::steady_clock::now();
    beast::error_code ignored;
    s.acceptor.close(ignored);
    s.acceptTimer.cancel();
    s.abandonTimer.cancel();
    s.changes.cancel(ignored);
    // Both walks go over copies, so a session that takes itself out of the original can't break
    // the iteration.
    for (HttpSession* session : std::list(s.pending))
        session->cancel();
    for (WsSession* session : std::set(s.sockets))
        session->close();
    s.waitForClosed();
}

// The port really bound, which differs from the option when that is 0 and the system picks one. It
// needs the open acceptor: before start() or after stop() local_endpoint() throws.
std::uint16_t HttpServer::port() const
{
    return state_->acceptor.local_endpoint().port();
}

} // namespace travolinde::server
