// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace travolinde {

// A file that only grows: opened for appending, and each line handed to it goes to the
// system in one write, so lines of two programs writing the same file never interleave and
// a line written is a whole line even if the program is stopped right after.
class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Opens or creates `path`; false, with the system's reason in `error`, when it cannot.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // Writes `line` whole; false when the system did not take all of it, or when the file
    // has been removed since it was opened (the line went nowhere anyone can read it).
    bool append(std::string_view line);
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace travolinde
