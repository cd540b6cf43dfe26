#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# with_postgres.sh COMMAND...: runs COMMAND beside a PostgreSQL cluster of its own, made with
# initdb in a temporary folder, on a free port, and stopped however the command ends. The
# cluster's connection string is in TRAVOLINDE_PG. PostgreSQL refuses to run as root: as root,
# the cluster runs as the user nobody.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with_postgres.sh: no PostgreSQL server (Debian package postgresql)" >&2
  exit 77
fi
dir=$(mktemp -d /tmp/travolinde-pg.XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$dir"
  as=(runuser -u nobody --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# A free port: the kernel's choice for a socket opened and closed at once.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"${as[@]}" "$bin/initdb" -D "$dir/data" -A trust -U travolinde -E UTF8 >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=on" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }
"${as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U travolinde travolinde
export TRAVOLINDE_PG="postgresql://travolinde@127.0.0.1:$port/travolinde"
"$@"
