// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The exit statuses a program lists in its usage text.

#include "platform/messages.h"

#include <span>
#include <string>
#include <string_view>

namespace travolinde {

// The exit status when standard output cannot be written.
constexpr int kOutputErrorStatus = 74;

// One exit status and when it comes; `when` may hold several lines, split by '\n', and is
// marked with N_() for the catalogue.
struct ExitStatus {
    int status;
    std::string_view when;
};

// The usage text's list: a heading, then each status with its lines in one column.
inline std::string exitStatusText(std::span<const ExitStatus> statuses)
{
    std::string text = "\n";
    text += tr("Stato d'uscita:\n");
    for (const ExitStatus& row : statuses) {
        // Each row's text is written down marked for the catalogue.
        std::string_view when = tr(row.when.data());
        std::string line = "  " + std::to_string(row.status);
        while (!when.empty()) {
            const std::size_t end = when.find('\n');
            line.resize(6, ' ');
            line.append(when.substr(0, end));
            text += line + "\n";
            line.clear();
            when.remove_prefix(end == std::string_view::npos ? when.size() : end + 1);
        }
    }
    return text;
}

} // namespace travolinde
