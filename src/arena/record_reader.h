// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match_record.h"

#include <optional>
#include <string>
#include <string_view>

namespace travolinde::arena {

// One line of a records file read back: the record, or why it cannot be used.
struct ReadRecord {
    std::optional<MatchRecord> record;
    std::string error; // in Italian, without the line's number; empty when the record is sound
};

// Reads and checks one record: well-formed JSON, "format" 1, every field of its type, 26
// cells on the board and no two on one cell, letters that are capitals taken once each, and
// totals and result that agree with the letters.
ReadRecord readRecord(std::string_view line);

} // namespace travolinde::arena
