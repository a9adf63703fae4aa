#!/usr/bin/env bash
# Two people playing each other: one tarnwick-server on 127.0.0.1 and two
# tarnwick-demo runs, demo's and Ann's, each on an X display and in a data
# folder of its own (TwoPlayersSteps). demo's third turn in the game they
# start is refused because a second copy of the program on his device logs
# in, and goes with his next login. Besides the game they start, the
# server holds one of theirs that self-play brought a crystal attack from its
# end (tarnwick-cli endgame), which they play to its end, and the same
# position seated the other way round; Ann resigns that one while demo
# builds a turn in it, and before it the game they started while demo
# watches it; then Ann invites demo again, he accepts and keeps the game on
# his board, and she resigns it on her first turn, before anybody acted, which
# shows him VICTORY. Passes when both
# sides did every step; their screenshots stay in WORK_DIR/shots/demo and
# WORK_DIR/shots/ann.
#   bash TwoPlayersCheck.sh DEMO SERVER CLI SOURCE_DIR WORK_DIR
set -uo pipefail
demo=$1 server=$2 cli=$3 root=$4
# Absolute: the program moves to the root, and takes only absolute XDG folders.
work=$(realpath -m "$5")
# The whole road's bound: each side waits on conditions, never on a clock.
bound=${TWO_PLAYERS_SECONDS:-480}
rm -rf "$work"
mkdir -p "$work/demo" "$work/ann" "$work/shots"

server_pid=
sides=()
stop() {
  for pid in "${sides[@]}" $server_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${sides[@]}" $server_pid; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop EXIT

# The seed: the two accounts, and the game near its end.
if ! "$cli" --root "$root" endgame 18 orcs humans demo Ann >"$work/ending.xml" 2>"$work/ending.log"; then
  cat "$work/ending.log" >&2
  echo "tarnwick-cli endgame found no game near its end" >&2
  exit 1
fi
sed '/<\/ServerSeed>/d' "$root/tests/shell/two-players-seed.xml" >"$work/seed.xml"
# The element alone, without the content loaders' progress lines.
sed -n '/^<Game /,/^<\/Game>/p' "$work/ending.xml" >>"$work/seed.xml"
# The same position seated the other way round, under another id: Ann
# first, demo to move (the game Ann resigns while demo builds a turn).
sed -n '/^<Game /,/^<\/Game>/p' "$work/ending.xml" |
  sed -e 's/^<Game id="\([0-9]*\)"/<Game id="9\1"/' -e 's/ creator="demo"/ creator="Ann"/' \
      -e 's/ turnPlayer="Ann"/ turnPlayer="demo"/' -e 's/name="demo"/name="@"/' \
      -e 's/name="Ann"/name="demo"/' -e 's/name="@"/name="Ann"/' >>"$work/seed.xml"
echo "</ServerSeed>" >>"$work/seed.xml"

"$server" --host 127.0.0.1 --port 0 --db "$work/server.sqlite3" \
  --seed "$work/seed.xml" --root "$root" >"$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 1 300); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat "$work/server.log" >&2
  echo "tarnwick-server did not report its port" >&2
  exit 1
fi

# Each side on a display of its own, with its own data and runtime folders.
side() {
  local name=$1
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    XDG_DATA_HOME="$work/$name" XDG_RUNTIME_DIR="$work/$name" TMPDIR="$work/$name" \
    TARNWICK_SERVER_URL="http://127.0.0.1:$port/" \
    timeout -k 5 "$bound" bash "$root/tools/with-xvfb.sh" \
    "$demo" --root "$root" --two-players "$name" --db "$work/server.sqlite3" \
    --shots "$work/shots/$name" >"$work/$name.log" 2>&1
}
start=$(date +%s)
side demo &
sides+=($!)
side ann &
sides+=($!)
status=0
wait "${sides[0]}" || status=1
demo_code=$status
wait "${sides[1]}" || status=1
sides=()
echo "both sides ended after $(($(date +%s) - start)) s"
for name in demo ann; do
  echo "== $name"
  grep -E "^(invited|.* played turn|.*crystals destroyed|demo destroyed|demo saw|.*'s road is done|tarnwick-demo|failed)" "$work/$name.log" || true
done
if [ "$status" != 0 ]; then
  [ "$demo_code" != 0 ] && echo "demo's side failed"
  for name in demo ann; do
    echo "== $name's log (the end)"
    tail -n 60 "$work/$name.log"
  done
  echo "== the server's log (the end)"
  tail -n 30 "$work/server.log"
  exit 1
fi
for line in "demo's road is done" "demo played turn 1" "demo played turn 3" \
            "demo destroyed Ann's crystals" "demo saw both resignations" \
            "demo saw VICTORY after a resignation before any action"; do
  grep -qF "$line" "$work/demo.log" || { echo "missing in demo's log: $line"; exit 1; }
done
for line in "Ann's road is done" "Ann played turn 2" "Ann's crystals destroyed by demo"; do
  grep -qF "$line" "$work/ann.log" || { echo "missing in Ann's log: $line"; exit 1; }
done
for shot in demo/invited.png demo/accepted.png demo/demo-turn-1.png demo/demo-turn-3-before.png \
            demo/login-ended.png demo/kept-turn-sent.png \
            demo/chat.png demo/password.png demo/declined.png \
            demo/ending-before.png demo/victory.png demo/victory-list.png \
            demo/resigned-watching.png demo/resigned-building.png \
            demo/accepted-again.png demo/resigned-first-turn.png \
            ann/ann-resigned-watched.png ann/ann-resigned-building.png \
            ann/ending-before.png ann/ending-turn.png ann/defeat.png ann/defeat-list.png \
            ann/ann-invited.png ann/ann-accepted.png ann/ann-turn-2-before.png \
            ann/ann-turn-2.png ann/ann-chat.png ann/ann-declined.png ann/ann-deleted.png \
            ann/ann-invited-again.png ann/ann-resigned-first-turn.png; do
  [ -s "$work/shots/$shot" ] || { echo "no screenshot $shot"; exit 1; }
done
echo "screenshots in $work/shots"
