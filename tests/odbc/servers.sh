#!/bin/bash
# Test servers for the ODBC tests: private unixODBC configuration files in <folder> naming a
# SQLite3-driver data source on a file and a PostgreSQL data source on a cluster started here on
# 127.0.0.1 with a free private port and its data under /tmp.
#
#   servers.sh start <folder>   write the ini files, start the cluster, create the test database
#   servers.sh stop <folder>    stop the cluster and remove its data
#
# Data sources: zeda_sqlite (file <folder>/odbc.sqlite) and zeda_pg (database zeda; roles postgres
# and Admin, no passwords). A start that fails half-way stops what it started.
set -euo pipefail

command=${1:?start or stop}
folder=$(mkdir -p "${2:?folder}" && cd "$2" && pwd)
state="$folder/cluster"
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
odbc_lib=/usr/lib/x86_64-linux-gnu/odbc

as_postgres() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A port that nothing listens on now. Another run may take it before our server binds it, so
# start() tries again on another port when the server cannot start; the first port tried is
# random, so runs started together do not all race for the same one.
free_port() {
  local port offset
  offset=$((RANDOM % 100))
  for i in $(seq 0 99); do
    port=$((54330 + (offset + i) % 100))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  echo "no free port between 54330 and 54429" >&2
  return 1
}

stop_cluster() {
  [ -f "$state" ] || return 0
  local data
  data=$(sed -n 1p "$state")
  as_postgres "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$data" "$state"
}

write_ini() {
  local port=$1
  cat >"$folder/odbcinst.ini" <<INI
[SQLite3]
Driver=$odbc_lib/libsqlite3odbc.so
DontDLClose=1

[PostgreSQL Unicode]
Driver=$odbc_lib/psqlodbcw.so
DontDLClose=1
INI
  cat >"$folder/odbc.ini" <<INI
[zeda_sqlite]
Driver=SQLite3
Database=$folder/odbc.sqlite
Timeout=2000

[zeda_pg]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=zeda
Username=postgres
BoolsAsChar=0
INI
}

# Starts the cluster in $1 on a free port and prints the port; a port taken meanwhile by another
# run makes the server refuse to start, and the next try takes another port.
start_server() {
  local data=$1 port
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    printf '%s\n%s\n' "$data" "$port" >"$state"
    if as_postgres "$pg_bin/pg_ctl" -D "$data" -l "$data/log" -w -o \
      "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$data -c fsync=off" start >/dev/null 2>&1; then
      echo "$port"
      return 0
    fi
    grep -q "could not bind\|Address already in use" "$data/log" 2>/dev/null || break
  done
  echo "the test cluster did not start: $(tail -n 5 "$data/log" 2>/dev/null)" >&2
  return 1
}

start() {
  stop_cluster
  trap 'stop_cluster' ERR
  local data port
  data=$(mktemp -d /tmp/zeda_pg_XXXXXX)
  printf '%s\n' "$data" >"$state"
  [ "$(id -u)" = 0 ] && chown postgres: "$data"
  as_postgres "$pg_bin/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
  port=$(start_server "$data")
  as_postgres "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U postgres zeda
  # The engine's default user signs in as itself, as a program's connect text names it.
  as_postgres psql -q -h 127.0.0.1 -p "$port" -U postgres -d zeda -c 'CREATE ROLE "Admin" SUPERUSER LOGIN'
  rm -f "$folder/odbc.sqlite"
  write_ini "$port"
  trap - ERR
}

case "$command" in
  start) start ;;
  stop) stop_cluster ;;
  *) echo "usage: servers.sh start|stop <folder>" >&2; exit 2 ;;
esac
