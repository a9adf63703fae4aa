#!/usr/bin/env bash
# docs/tools.md's pair of a running server and serverplay, as written but for
# small arguments: the demo seed's two accounts play one short game on a new
# database. The port is a free one (a fixed one could meet another run's).
#
# Usage: ServerPlayDocCheck.sh TARNWICK_SERVER TARNWICK_CLI REPOSITORY WORK
set -euo pipefail
server=$1 cli=$2 root=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$root"
"$server" --root . --port 0 --seed tools/server/demo-seed.xml --db "$work/serverplay.sqlite3" \
  >"$work/server.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
port=
for _ in $(seq 1 1200); do
  port=$(sed -n 's/^port \([0-9][0-9]*\)$/\1/p' "$work/server.out")
  [ -n "$port" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$work/server.out"
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the server named no port"
  cat "$work/server.out"
  exit 1
fi
"$cli" serverplay "http://127.0.0.1:$port/" demo demo ann wren-lantern 1 1 --max-turns 6 \
  >"$work/serverplay.out"
cat "$work/serverplay.out"
grep -Eq "^1 games? \(.*: [1-9][0-9]* turns submitted, 0 refused" "$work/serverplay.out"
