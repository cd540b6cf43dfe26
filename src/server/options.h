// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/http_server.h"
#include "server/lobby.h"

#include <string>
#include <vector>

namespace travolinde::server {

// The command line read into the server's settings.
struct CommandLine {
    ServerOptions server;
    LobbyOptions lobby;
    std::string store = "travolinde-server.sqlite";
    bool siteGiven = false;
    bool help = false;
    bool version = false;
    bool exportRecords = false; // --export-records: print the closed matches' records and end
    std::string error; // the complaint about a wrong argument; empty when all is well
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string helpText();
std::string versionText();

constexpr int kUsageStatus = 2;
// The store or the address could not be had.
constexpr int kStartStatus = 1;

} // namespace travolinde::server
