// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files for the tests that run our programs or read our documents.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace travolinde::testing {

// A path of the running test's own in the temporary folder: ctest runs tests, and several
// runs of the suite, side by side. `kind` names the suite, `what` the file.
inline std::string tempPath(const std::string& kind, const std::string& what)
{
#ifdef _WIN32
    const int pid = _getpid();
#else
    const int pid = static_cast<int>(getpid());
#endif
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "travolinde_" + kind + "_" + test->name() + "_" + what + "_"
        + std::to_string(pid);
}

// A whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A text as the page's texts files write it: a JSON string with its quotes, backslashes, line
// ends and other control characters escaped.
inline std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace travolinde::testing
