#!/usr/bin/env bash
# tarnwick-cli selfplay under timeout ends on the SIGTERM timeout sends,
# also once the sound has started (the first game printed): the games it
# was asked for would take hours.
#   bash CliSigtermCheck.sh CLI SOURCE_DIR WORK_DIR
set -uo pipefail
cli=$1 root=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
out=$work/selfplay.out
# A TERM to timeout goes on to the program; KILL follows a minute later if
# the program ignored it.
timeout -k ${SIGTERM_KILL_AFTER:-60} 900 stdbuf -oL "$cli" --root "$root" selfplay 1 100000 >"$out" 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
  grep -q '^game 0 ' "$out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^game 0 ' "$out"; then
  pkill -KILL -P "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null
  echo "selfplay printed no game:"; cat "$out"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
code=$?
# 143: ended by the TERM itself; 137 would be the KILL a minute later.
if [ "$code" != 143 ]; then
  echo "selfplay did not end on SIGTERM (exit $code)"; tail -5 "$out"; exit 1
fi
echo "selfplay ended on SIGTERM"
