#!/usr/bin/env bash
# pg_cluster.sh start|stop DIR: a throwaway PostgreSQL cluster for the store's tests, listening
# only on a Unix socket in DIR (no TCP); superuser "vantorel", trust authentication. As root the
# server runs as "nobody", since initdb refuses root. DIR is a link to a fresh directory under
# the temporary directory, so that user need not reach the build tree.
# VANTOREL_PG_FSYNC=on makes commits durable as in production (bench/server/run); the tests'
# default is off.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
cmd=$1
dir=$2
bin=${VANTOREL_PG_BIN:-/usr/lib/postgresql/15/bin}
fsync=${VANTOREL_PG_FSYNC:-off}
case $fsync in
  on|off) ;;
  *) echo "pg_cluster: VANTOREL_PG_FSYNC must be on or off, not \"$fsync\"" >&2; exit 2 ;;
esac

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

# Stops the cluster DIR points at, if any, and removes both.
remove_cluster() {
  local real
  real=$(readlink "$dir" 2>/dev/null) || { rm -rf "$dir"; return 0; }
  if [ -f "$real/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$real/data" -m immediate -w stop >/dev/null || true
  fi
  rm -rf "$real" "$dir"
}

case $cmd in
  start)
    [ -x "$bin/initdb" ] || { echo "pg_cluster: no initdb in $bin (scripts/install-deps installs postgresql)" >&2; exit 1; }
    # Clients reach the socket through DIR: its path must fit in sun_path (107 bytes).
    if [ $(( ${#dir} + 20 )) -gt 107 ]; then
      echo "pg_cluster: $dir is too long a path for a Unix socket" >&2
      exit 1
    fi
    remove_cluster # one left by a run that was killed
    real=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-pg.XXXXXX")
    chmod 755 "$real"
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$real"; fi
    mkdir -p "$(dirname "$dir")"
    ln -s "$real" "$dir"
    as_owner "$bin/initdb" -D "$real/data" -U vantorel -A trust -E UTF8 --locale=C --no-sync \
      >"$real/initdb.log" 2>&1 || { cat "$real/initdb.log" >&2; exit 1; }
    # fsync off by default: the cluster is thrown away after the tests.
    as_owner "$bin/pg_ctl" -D "$real/data" -l "$real/server.log" -w -t 30 \
      -o "-c listen_addresses= -k $real -c fsync=$fsync -c max_connections=200" start >/dev/null \
      || { cat "$real/server.log" >&2; exit 1; }
    echo "pg_cluster: started in $real ($dir)"
    ;;
  stop)
    remove_cluster
    ;;
  *) usage ;;
esac
