// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde {

// printf into a string of whatever length the text needs.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
format(const char* pattern, ...);

// A whole number written in decimal digits only, as an option's value: no sign, no spaces,
// nothing after it, and within 64 bits.
std::optional<std::uint64_t> wholeNumber(std::string_view text);

} // namespace travolinde
