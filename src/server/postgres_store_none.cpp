#include "server/store.h"

namespace travolinde::server {

// Built without libpqxx: only SQLite.
std::unique_ptr<Store> openPostgresStore(const std::string&)
{
    return nullptr;
}

} // namespace travolinde::server
