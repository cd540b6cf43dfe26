// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/store.h"

#include <sstream>

namespace travolinde::server {

// Writes a deal's cells as text, reads them back strictly, and picks which kind of store to open.
std::string cellsText(const LetterCells& cells)
{
    std::string text;
    for (const Cell& cell : cells) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(cell.row) + "," + std::to_string(cell.col);
    }
    return text;
}

std::optional<LetterCells> parseCells(const std::string& text)
{
    LetterCells cells {};
    std::istringstream in(text);
    for (Cell& cell : cells) {
        char comma = 0;
        // Extraction skips whitespace, so the space between pairs needs no step; "3;4" fails on
        // the comma, and a row equal to kRows is refused.
        if (!(in >> cell.row >> comma >> cell.col) || comma != ',' || cell.row < 0
            || cell.row >= kRows || cell.col < 0 || cell.col >= kCols)
            return std::nullopt;
    }
    std::string rest;
    // Trailing spaces pass, but anything else after the last pair refuses the whole text.
    if (in >> rest)
        return std::nullopt;
    return cells;
}

std::unique_ptr<Store> openStore(const std::string& where)
{
    // Only these prefixes choose PostgreSQL; other text, key=value pairs included, goes to SQLite
    // as a path.
    if (where.starts_with("postgresql://") || where.starts_with("postgres://")) {
        auto store = openPostgresStore(where);
        if (!store)
            throw StoreError("this server was built without PostgreSQL (libpqxx)");
        return store;
    }
    return openSqliteStore(where);
}

} // namespace travolinde::server
