// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/protocol.h"

#include <algorithm>

namespace travolinde::server {

namespace {

// One table for both directions, so a name written can be read back. The names are stored in the
// database as well as sent: changing one makes old rows unreadable.
constexpr std::pair<MatchState, const char*> kStates[]
    = {{MatchState::Open, "open"}, {MatchState::Over, "over"}, {MatchState::Abandoned, "abandoned"},
        {MatchState::Resigned, "resigned"}, {MatchState::Claimed, "claimed"}};

} // namespace

const char* stateName(MatchState state)
{
    for (const auto& [one, name] : kStates)
        if (one == state)
            return name;
    return "open";
}

// The match is exact, capitals included. Callers must handle nullopt: the PostgreSQL store turns
// it into a StoreError.
std::optional<MatchState> stateNamed(std::string_view name)
{
    for (const auto& [one, text] : kStates)
        if (name == text)
            return one;
    return std::nullopt;
}

const char* seatName(Side seat)
{
    return seat == Side::Player ? "player" : "computer";
}

std::optional<Side> seatNamed(std::string_view name)
{
    if (name == "player")
        return Side::Player;
    if (name == "computer")
        return Side::Computer;
    return std::nullopt;
}

// The bucket is refilled by the time passed, then pays one token if it holds a whole one. At 2 a
// second with 0.5 left, 0.4 seconds bring it to 1.3: the message passes and 0.3 remains. The first
// call refills nothing, as the bucket starts full.
bool RateLimit::allow(Clock::time_point at)
{
    if (refilled_) {
        const double elapsed = std::chrono::duration<double>(at - *refilled_).count();
        // A time earlier than the last one counts as no time, so it cannot take tokens away.
        tokens_ = std::min(burst_, tokens_ + std::max(0.0, elapsed) * rate_);
    }
    // Moves on even when the message is refused: the fraction earned is already in `tokens_`, and
    // would be counted twice otherwise.
    refilled_ = at;
    if (tokens_ < 1)
        return false;
    tokens_ -= 1;
    return true;
}

// The pointer looks into `body`, so it is good only while this message lives and its body is
// unchanged.
const std::string* Incoming::text(const char* name) const
{
    if (!body.is_object())
        return nullptr;
    const auto field = body.find(name);
    return field != body.end() && field->is_string() ? &field->get_ref<const std::string&>()
                                                     : nullptr;
}

// Parses first and judges afterwards, so that a refusal can carry the ref. The order of the checks
// decides which error is reported when several apply: rate, size, JSON, ref, then type.
Incoming readMessage(std::string_view message, bool tooLarge, bool overRate)
{
    Incoming in;
    auto refuse = [&](const char* code, const char* text) {
        in.errorCode = code;
        in.errorText = text;
        in.body = nullptr;
        return std::move(in);
    };
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing.
    Json parsed = Json::parse(message.begin(), message.end(), nullptr, false);
    const bool object = !parsed.is_discarded() && parsed.is_object();
    bool badRef = false;
    if (object) {
        if (const auto ref = parsed.find("ref"); ref != parsed.end()) {
            // The limit of 64 is counted in bytes here. `dump` keeps the JSON form, so 7 and "7"
            // remain different when echoed.
            if ((ref->is_string() && ref->get_ref<const std::string&>().size() <= 64)
                || ref->is_number_integer())
                in.ref = ref->dump();
            else
                badRef = true;
        }
    }
    if (overRate)
        return refuse("rate_limited", "troppi messaggi: rallenta");
    if (tooLarge)
        return refuse("too_large", "messaggio troppo lungo");
    if (!object)
        return refuse("malformed", "messaggio non valido: serve un oggetto JSON");
    if (badRef)
        return refuse("bad_field", "campo \"ref\" non valido");
    const auto type = parsed.find("type");
    if (type == parsed.end() || !type->is_string())
        return refuse("malformed", "messaggio senza \"type\"");
    // Copied before the move, because `type` points into `parsed`.
    in.type = type->get<std::string>();
    in.body = std::move(parsed);
    return in;
}

// Decodes the UTF-8 by hand and counts code points, not bytes. For C3 A8 the lead gives length 2
// and 3, the next byte adds 0x28, and 3 * 64 + 40 is 0xE8, one character. An empty name passes.
bool validName(const std::string& name)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size();) {
        const auto lead = static_cast<unsigned char>(name[at]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a character.
        std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 6           ? 2
            : (lead >> 4) == 14          ? 3
            : (lead >> 3) == 30          ? 4
                                         : 0;
        if (length == 0 || at + length > name.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(name[at + i]);
            if ((next >> 6) != 2)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates, and the control characters of both ranges.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // `least` is indexed by length: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
        // reach, and is refused.
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)
            || code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029)
            return false;
        at += length;
        ++characters;
    }
    return characters <= kMaxNameCharacters;
}

// `ref` must be empty or JSON text, as `readMessage` leaves it; other text would make the parse
// throw.
std::string errorMessage(const char* code, const char* text, const std::string& ref)
{
    Json error = {{"type", "error"}, {"code", code}, {"message", text}};
    if (!ref.empty())
        error["ref"] = Json::parse(ref);
    return error.dump();
}

// Carries both seats' secrets, so it is for the creator's page alone.
std::string createdMessage(
    const std::string& match, const std::string& secret, const std::string& link)
{
    return Json {{"type", "created"}, {"match", match}, {"seat", seatName(Side::Player)},
        {"secret", secret}, {"friend_secret", link}}
        .dump();
}

std::string seatMessage(
    const char* type, const std::string& match, Side seat, const std::string& secret)
{
    return Json {{"type", type}, {"match", match}, {"seat", seatName(seat)}, {"secret", secret}}
        .dump();
}

std::string watchMessage(const std::string& match)
{
    return Json {{"type", "watch"}, {"match", match}, {"reason", "seat_taken"}}.dump();
}

// An `asked` of 2 lists only "computer", 3 lists both. "next" is left out until there is a next
// match.
std::string rematchMessage(const std::string& match, int asked, const std::string& next)
{
    Json seats = Json::array();
    for (const Side seat : {Side::Player, Side::Computer})
        if ((asked & (seat == Side::Player ? 1 : 2)) != 0)
            seats.push_back(seatName(seat));
    Json message {{"type", "rematch"}, {"match", match}, {"asked", std::move(seats)}};
    if (!next.empty())
        message["next"] = next;
    return message.dump();
}

std::string bareMessage(const char* type)
{
    return Json {{"type", type}}.dump();
}

} // namespace travolinde::server
