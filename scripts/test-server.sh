#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for the test suite's server run, on this machine only.
#   scripts/test-server.sh start <dir>   makes and starts it; prints the address to give the tests
#   scripts/test-server.sh stop <dir>    stops it and removes the directory
# The server refuses to run as root: as root, the cluster belongs to Debian's "postgres" account.
set -euo pipefail
action="$1"
dir="$2"
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [[ "$(id -u)" == 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
  start)
    # The first free local port from 55432 on: another cluster may be running here already.
    port="${QUORVEL_TEST_SERVER_PORT:-55432}"
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
    rm -rf "$dir"
    mkdir -p "$dir"
    [[ "$(id -u)" == 0 ]] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U quorvel -A trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    # Local connections only, sockets in the cluster's own folder, fsync off: it is thrown away.
    # Shared memory in files of its own folder (a container's /dev/shm is small), no parallel
    # workers (the tests' tables are small and the cores are the tests').
    # (pg_ctl hands the options to a shell line: they stay on one line.)
    options="-p $port -c listen_addresses=localhost -k $dir -c fsync=off -c max_connections=200"
    options+=" -c dynamic_shared_memory_type=mmap -c max_parallel_workers_per_gather=0"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$options" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    as_owner "$bin/createdb" -h localhost -p "$port" -U quorvel quorvel_test
    echo "postgresql://quorvel@localhost:$port/quorvel_test"
    ;;
  stop)
    if [[ -d "$dir/data" ]]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop <dir>" >&2
    exit 2
    ;;
esac
