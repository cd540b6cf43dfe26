// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/http_server.h"
#include "server/lobby.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace travolinde::server {

// The command line read into the server's settings.
struct CommandLine {
    ServerOptions server;
    LobbyOptions lobby;
    std::string store; // given with --store, else defaultStore()
    bool storeGiven = false;
    bool siteGiven = false;
    bool help = false;
    bool version = false;
    bool exportRecords = false; // --export-records: print the closed matches' records and end
    std::string error; // the complaint about a wrong argument; empty when all is well
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
// The store when none is given, outside any source tree: $STATE_DIRECTORY/matches.sqlite under
// systemd, else travolinde/travolinde-server.sqlite in $XDG_STATE_HOME or ~/.local/state.
// Empty when the environment names no such folder. `environment` reads a variable (getenv).
std::filesystem::path defaultStore(const std::function<const char*(const char*)>& environment);
std::string helpText();
std::string versionText();

constexpr int kUsageStatus = 2;
// The store or the address could not be had.
constexpr int kStartStatus = 1;

} // namespace travolinde::server
