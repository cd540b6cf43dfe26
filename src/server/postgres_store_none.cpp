// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/store.h"

namespace travolinde::server {

// Built without libpqxx: only SQLite.
std::unique_ptr<Store> openPostgresStore(const std::string&)
{
    return nullptr;
}

} // namespace travolinde::server
