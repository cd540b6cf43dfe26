// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace travolinde::server {

// The SHA-256 digest of `data`: what the store keeps of a seat's secret.
std::array<std::uint8_t, 32> sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view data);

} // namespace travolinde::server
