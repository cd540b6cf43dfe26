// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wire between a page and the server: reading a page's message into its fields, the
// rate each connection may send at, and the server's messages as text. Nothing here knows a
// match's rules or the store.

#include "engine/match.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde::server {

using Json = nlohmann::json;

// Where a match stands. Stored as its name; "resigned" and "claimed" end a match before its
// last letter with a winner the letters do not give.
enum class MatchState { Open, Over, Abandoned, Resigned, Claimed };
const char* stateName(MatchState state);
// The state a stored name stands for; nullopt for a name no server writes.
std::optional<MatchState> stateNamed(std::string_view name);

// The two seats of a match by the sides of its record: the creator (or the first page paired)
// holds "player", the friend (or the second) "computer". The one place a seat gets its name on
// the wire and a name its seat.
const char* seatName(Side seat);
std::optional<Side> seatNamed(std::string_view name);

// A connection's allowance of messages: `rate` a second on average, `burst` at once. The
// bucket never holds more than `burst`, however long the connection was quiet.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    RateLimit(double rate, double burst)
        : rate_(rate)
        , burst_(burst)
        , tokens_(burst)
    {
    }
    // Whether one more message may pass at `at`; takes its token when it may.
    bool allow(Clock::time_point at);

private:
    double rate_, burst_, tokens_;
    std::optional<Clock::time_point> refilled_;
};

// A page's message read: its type and fields, or the error it earns. `ref` is the page's own
// tag (a number, or a string of at most 64 characters) as JSON text, echoed in an error; it is
// read even from a message refused for its size or its rate, when the message is JSON.
struct Incoming {
    Json body; // the object; null when the message was refused before
    std::string type;
    std::string ref; // empty when the message carries none
    const char* errorCode = nullptr; // set when the message is refused as it stands
    const char* errorText = nullptr;

    // A text field, or null when it is missing or not a string.
    const std::string* text(const char* name) const;
    bool has(const char* name) const { return body.is_object() && body.contains(name); }
};

// Reads `message`; `tooLarge` and `overRate` refuse it (with its ref) before its type is looked
// at.
Incoming readMessage(std::string_view message, bool tooLarge, bool overRate);

// A name a page gives its player: at most 20 characters of UTF-8 text with no control
// characters; kept and forwarded as text, never read as markup. Empty is no name.
bool validName(const std::string& name);
constexpr std::size_t kMaxNameCharacters = 20;

// An error for the sender only, with the ref of the message it answers.
std::string errorMessage(const char* code, const char* text, const std::string& ref);

// The server's messages that name a seat and its secret: "created" (the creator's, with the
// friend's link), "seat" (the link taken) and "paired".
std::string createdMessage(
    const std::string& match, const std::string& secret, const std::string& link);
std::string seatMessage(
    const char* type, const std::string& match, Side seat, const std::string& secret);
// The link's seat was taken: the page watches.
std::string watchMessage(const std::string& match);
// The seats that asked for a rematch (bit 0 player, bit 1 computer), and the match that
// followed once both did.
std::string rematchMessage(const std::string& match, int asked, const std::string& next);
// A message of its type alone: "waiting", "pair_cancelled".
std::string bareMessage(const char* type);

} // namespace travolinde::server
