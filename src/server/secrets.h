// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace travolinde::server {

// `bytes` bytes from the system's random source (getrandom, else /dev/urandom) as lower-case
// hexadecimal. Throws std::runtime_error when the system gives none: a secret is never made
// of anything weaker.
std::string randomHex(int bytes);

// A 64-bit number from the same source, for a deal's seed or a random opener.
std::uint64_t randomNumber();

// A seat's secret: 128 bits, 32 hexadecimal digits.
constexpr int kSecretBytes = 16;
inline std::string newSecret()
{
    return randomHex(kSecretBytes);
}

// Whether `text` has the form of a secret, so nothing else is ever hashed and looked up.
bool isSecretForm(const std::string& text);

} // namespace travolinde::server
