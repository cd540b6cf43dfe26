#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The server of matches between two people: built with its SQLite and PostgreSQL stores, its
# tests over real WebSocket connections (Node's ws from npm) on a SQLite file and on a
# PostgreSQL cluster made here in a temporary folder as an ordinary user (the matches, the
# table's manners: the link taken once, presence, resignation, rematch, pairing on one server
# and across two), then the short form of the load with ten SIGKILLs of the server on each
# store, resignations and rematches in the mix. TRAVOLINDE_FULL_CHECKS=1 runs the
# long form: 1,000 matches over 2,000 connections. Exits 77, saying why, when it must skip.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
native=build/dev

need=()
[ -f /usr/include/boost/beast.hpp ] || need+=(libboost-dev)
[ -f /usr/include/sqlite3.h ] || need+=(libsqlite3-dev)
[ -f /usr/include/pqxx/pqxx ] || need+=(libpqxx-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
command -v sqlite3 >/dev/null 2>&1 || need+=(sqlite3)
command -v psql >/dev/null 2>&1 || need+=(postgresql-client)
ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 || need+=(postgresql)
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)
if [ ${#need[@]} -gt 0 ] && ! (install_packages "the server's checks" "${need[@]}"); then
  echo "== server checks skipped: could not install ${need[*]}"
  exit 77
fi

echo "== build travolinde-server (SQLite and PostgreSQL) and the arena that reads its records"
cmake --preset dev -DTRAVOLINDE_BUILD_SERVER=ON -DTRAVOLINDE_SERVER_POSTGRES=ON >/dev/null
cmake --build --preset dev --target travolinde-server travolinde-arena server_unit_test server_network_test
"$native/tests/server_unit_test" --gtest_brief=1
"$native/tests/server_network_test" --gtest_brief=1

if ! (cd tests/server && npm ci --no-audit --no-fund --silent); then
  echo "== server checks skipped: npm could not install the tests' module (ws)"
  exit 77
fi

cd tests/server
echo "== the server's tests on SQLite and on a PostgreSQL cluster of their own"
./with_postgres.sh node --test server_test.mjs table_test.mjs online_test.mjs network_test.mjs

echo "== two pages in headless Chromium play a match by the link (one at phone size), on SQLite and PostgreSQL"
if [ ! -f ../../build/web/site/friend.js ]; then
  echo "== browser match skipped: the page is not built (cmake --preset web && cmake --build --preset web; .ci/web.sh does it)"
elif [ ! -x /usr/bin/chromium ]; then
  echo "== browser match skipped: no /usr/bin/chromium (.ci/web.sh installs it)"
elif ! (cd ../web && npm ci --no-audit --no-fund --silent); then
  echo "== browser match skipped: npm could not install the page's test tools (puppeteer-core)"
else
  ./with_postgres.sh node ../web/friend_test.mjs ../../build/web/site ../../build/web/friend-test ../../build/dev
  echo "== the table's manners in two pages: presence, watching, the menu's list, resignation, rematch, names, colours, Gioca con chiunque"
  ./with_postgres.sh node ../web/table_page_test.mjs ../../build/web/site ../../build/web/table-test ../../build/dev
fi

if [ "${TRAVOLINDE_FULL_CHECKS:-0}" = 1 ]; then
  matches=1000 limit=900 pace=1000,5000 killpace=500,2000 every=2000
else
  matches=100 limit=40 pace=100,400 killpace=100,400 every=400
fi
echo "== load: $matches matches over $((2 * matches)) connections, at a person's pace and as fast as possible"
node load.mjs --store sqlite --mode pace --pace "$pace" --matches "$matches" --limit "$limit"
node load.mjs --store sqlite --mode fast --matches "$matches" --limit "$limit"
echo "== load with the server killed (SIGKILL) ten times and started again, on SQLite and PostgreSQL"
# One match in ten resigned by its friend and followed by a rematch played to its end.
node load.mjs --store sqlite --mode pace --pace "$killpace" --kills 10 --kill-every "$every" --matches "$matches" --limit "$limit" --resign-every 10
./with_postgres.sh node load.mjs --store pg --mode pace --pace "$killpace" --kills 10 --kill-every "$every" --matches "$matches" --limit "$limit" --resign-every 10
./with_postgres.sh node load.mjs --store pg --mode fast --matches "$matches" --limit "$limit"
echo "== idle connections held open: /health within 1 s all along, the server idle while they are"
if [ "${TRAVOLINDE_FULL_CHECKS:-0}" = 1 ]; then
  # 25,000 where the hard descriptor limit allows it (this process and the server each hold them).
  idle=$(( $(ulimit -Hn) > 26000 ? 25000 : $(ulimit -Hn) - 1000 ))
  ulimit -n "$(ulimit -Hn)"
  node idle.mjs --connections "$idle" --hold 10
else
  node idle.mjs --connections 2000 --hold 2
fi
echo "== two servers on one PostgreSQL, each match's pages on both"
./with_postgres.sh node load.mjs --store pg --servers 2 --mode pace --pace "$pace" --matches "$matches" --limit "$limit" --resign-every 10
