// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace travolinde::server {

// What /metrics shows, kept by the one thread that runs the server.
struct Metrics {
    // Upper bounds of the letter round trip's buckets, in seconds: from a letter's message read
    // to its news queued for both seats.
    static constexpr std::array<double, 11> kBuckets
        = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1.0};

    std::int64_t connections = 0; // open WebSocket connections
    std::int64_t matchesCreated = 0;
    std::int64_t letters = 0; // letters taken through this server
    std::int64_t storeErrors = 0;
    std::int64_t refused = 0; // messages answered with an error
    std::array<std::int64_t, kBuckets.size() + 1> roundTrip {}; // the last bucket is +Inf
    double roundTripSum = 0;

    void observeRoundTrip(double seconds);
    // The Prometheus text format; `openMatches` are those held in memory with a page on them.
    std::string text(std::int64_t openMatches) const;
};

// One line on standard error for an event that matters, with the time in UTC.
void logLine(const std::string& event);

} // namespace travolinde::server
