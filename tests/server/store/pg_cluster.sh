#!/usr/bin/env bash
# pg_cluster.sh start|stop DIR: a throwaway PostgreSQL cluster for the store's tests. It lives in
# DIR and listens only on a Unix socket there (no TCP); superuser "vantorel", trust auth. As root
# the server runs as "nobody", since initdb refuses root.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
cmd=$1
dir=$2
bin=${VANTOREL_PG_BIN:-/usr/lib/postgresql/15/bin}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  fi
}

case $cmd in
  start)
    [ -x "$bin/initdb" ] || { echo "pg_cluster: no initdb in $bin (scripts/install-deps installs postgresql)" >&2; exit 1; }
    # The socket's path must fit in sun_path (107 bytes).
    if [ $(( ${#dir} + 20 )) -gt 107 ]; then
      echo "pg_cluster: $dir is too long a path for a Unix socket" >&2
      exit 1
    fi
    stop_cluster 2>/dev/null || true # a cluster left by a run that was killed
    rm -rf "$dir"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$dir"; fi
    as_owner "$bin/initdb" -D "$dir/data" -U vantorel -A trust -E UTF8 --locale=C --no-sync \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # fsync off: the cluster is thrown away after the tests.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses= -k $dir -c fsync=off -c max_connections=200" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    echo "pg_cluster: started in $dir"
    ;;
  stop)
    stop_cluster
    rm -rf "$dir"
    ;;
  *) usage ;;
esac
