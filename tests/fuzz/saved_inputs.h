// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inputs the fuzz targets keep in the repository, replayed as ordinary tests.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace travolinde::fuzz {

inline const std::filesystem::path kFuzzFolder = std::filesystem::path(__FILE__).parent_path();

// Every saved input of `folders`, as "folder/name", in order: the notes beside them left out.
inline std::vector<std::string> savedInputs(std::initializer_list<const char*> folders)
{
    std::vector<std::string> names;
    for (const char* folder : folders) {
        if (!std::filesystem::is_directory(kFuzzFolder / folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(kFuzzFolder / folder))
            if (entry.is_regular_file() && entry.path().extension() != ".md")
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of one saved input, named as savedInputs names it; nothing when it cannot be read.
inline std::optional<std::string> savedBytes(const std::string& name)
{
    std::ifstream file(kFuzzFolder / name, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A saved input's name as a test's name: every character but letters and digits made '_'.
inline std::string testName(std::string name)
{
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

} // namespace travolinde::fuzz
