// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The behaviour signature: a fixed set of seeded matches for each level (both openers, against
// the nearest-letter opponent and against the next level) folded into a number from every
// letter taken, by whom, and every final total. Any change to how a level plays changes its
// number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travolinde::arena {

// The fold is FNV-1a, 64 bits, over the bytes of the matches; this is its starting value.
constexpr std::uint64_t kSignatureStart = 14695981039346656037ULL;

// MAESTRO's nodes per search in its signature matches, in place of its clock: its letters
// are then the same on every machine.
constexpr std::uint64_t kSignatureSearchNodes = std::uint64_t {1} << 16;

// The bytes of the signature matches of `level`: each letter taken and the side that took it,
// then both sides' final totals, match after match.
std::string signatureBytes(int level);

// FNV-1a over `bytes`, continued from `start`. The signature of several levels folds their
// bytes one level after the other.
std::uint64_t fold(std::string_view bytes, std::uint64_t start = kSignatureStart);

// The signature of each of `levels` and of all of them folded in order, one line each, as
// `travolinde-arena --signature` prints them.
std::string signatureLines(const std::vector<int>& levels);

} // namespace travolinde::arena
