// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/deal_code.h"

#include "platform/seeds.h"

namespace travolinde {

namespace {

// Converts deal codes to and from base-36 text, derives a board's seed from a code, and builds a
// code from a date. codeText and parseCode are inverses for every code, while parsing also accepts
// lower case and surrounding blanks.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::uint64_t codeSeed(DealCode code)
{
    return matchSeed(code, 0, 0);
}

std::string codeText(DealCode code)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    // The body runs before the test so that 0 yields "0" rather than an empty text. Digits come
    // out lowest first, hence the insertion at the front.
    do {
        text.insert(text.begin(), digits[code % 36]);
        code /= 36;
    } while (code != 0);
    return text;
}

std::optional<DealCode> parseCode(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // Seven digits suffice for 2^32 - 1 and cannot overflow the 64-bit value, so the range check
    // can wait until after the loop.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = digitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 36 + static_cast<std::uint64_t>(digit);
    }
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<DealCode>(value);
}

std::optional<DealCode> dayCode(std::string_view date)
{
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    DealCode code = 0;
    for (std::size_t i = 0; i < date.size(); ++i) {
        if (i == 4 || i == 7)
            continue;
        if (date[i] < '0' || date[i] > '9')
            return std::nullopt;
        code = code * 10 + static_cast<DealCode>(date[i] - '0');
    }
    // For 20270105, dividing by 100 gives 202701, whose last two digits are month 1; the day is 5.
    const DealCode month = code / 100 % 100;
    const DealCode day = code % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return code;
}

} // namespace travolinde
