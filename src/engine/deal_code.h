// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A deal's short code: a whole number below 2^32, written in base 36 in capitals. A code is
// the seed of a run of the arena (`travolinde-arena --seed CODE` deals the same board as its
// first match), so a board can be named, shared and played again anywhere. The board of the
// day is the code made of the date's digits, the same for everyone on that date.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde {

using DealCode = std::uint32_t;

// The generator's seed a code's board is dealt from: match 0's board of an arena run seeded
// with the code.
std::uint64_t codeSeed(DealCode code);

// The code as a person reads and types it: base 36, capitals, no leading zeros ("0" for 0).
std::string codeText(DealCode code);

// A code typed or carried by a link: 1 to 7 base-36 digits, either case, blanks around
// allowed, below 2^32; anything else is no code.
std::optional<DealCode> parseCode(std::string_view text);

// The board of the day's code for a date written YYYY-MM-DD: its digits as one number
// (2027-01-05 gives 20270105). No code for any other text or for a month or day out of range.
std::optional<DealCode> dayCode(std::string_view date);

} // namespace travolinde
