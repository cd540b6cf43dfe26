// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/metrics.h"

#include <cstdio>
#include <ctime>

namespace travolinde::server {

// Finds the first bound that is not below the measured time, so bounds are inclusive: 0.002 s
// lands in slot 2, and 0.003 s passes 0.0005, 0.001 and 0.002 and lands in slot 3, the one for
// 0.005.
void Metrics::observeRoundTrip(double seconds)
{
    std::size_t bucket = 0;
    // The size test must come first, since it stops the read of kBuckets past its end. A time over
    // 1.0 s leaves the index at 11, which is valid only because roundTrip has one slot more than
    // kBuckets.
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket])
        ++bucket;
    ++roundTrip[bucket];
    roundTripSum += seconds;
}

std::string Metrics::text(std::int64_t openMatches) const
{
    std::string out;
    // Each metric needs its HELP and TYPE lines just before its sample, under the same name.
    auto counter = [&](const char* name, const char* help, const char* type, std::int64_t value) {
        out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n"
            + name + " " + std::to_string(value) + "\n";
    };
    counter("travolinde_open_matches", "Matches held in memory with a page on them.", "gauge",
        openMatches);
    counter("travolinde_connections", "Open WebSocket connections.", "gauge", connections);
    counter("travolinde_matches_created_total", "Matches created.", "counter", matchesCreated);
    counter("travolinde_letters_total",
        "Letters taken through this server (letters a second: its rate).", "counter", letters);
    counter(
        "travolinde_store_errors_total", "Store operations that failed.", "counter", storeErrors);
    counter("travolinde_refused_messages_total", "Messages answered with an error.", "counter",
        refused);
    out += "# HELP travolinde_letter_round_trip_seconds From a letter read to its news queued for "
           "both pages.\n# TYPE travolinde_letter_round_trip_seconds histogram\n";
    // Slots are stored apart but the histogram format wants running totals: stored counts 2, 0, 1
    // are written as 2, 2, 3.
    std::int64_t cumulative = 0;
    char bound[32];
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        cumulative += roundTrip[i];
        std::snprintf(bound, sizeof bound, "%g", kBuckets[i]);
        out += std::string("travolinde_letter_round_trip_seconds_bucket{le=\"") + bound + "\"} "
            + std::to_string(cumulative) + "\n";
    }
    // The overflow slot has no bound in kBuckets, so the loop leaves it out. Once added, the total
    // covers every observation, and the same number serves +Inf and the count, which must agree.
    cumulative += roundTrip.back();
    out += "travolinde_letter_round_trip_seconds_bucket{le=\"+Inf\"} " + std::to_string(cumulative)
        + "\n";
    std::snprintf(bound, sizeof bound, "%.6f", roundTripSum);
    out += std::string("travolinde_letter_round_trip_seconds_sum ") + bound + "\n";
    out += "travolinde_letter_round_trip_seconds_count " + std::to_string(cumulative) + "\n";
    return out;
}

void logLine(const std::string& event)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // One write per line, so lines from a crash or another process never interleave.
    const std::string line = std::string(stamp) + " " + event + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace travolinde::server
