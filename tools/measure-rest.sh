#!/usr/bin/env bash
# What the client costs while idle and how evenly it draws: tarnwick-demo
# --measure under Xvfb (layout mode 2's desktop), 20 s a case: the menu and
# the board at rest with the focus, without it and minimised, each with a
# message box up, and the board while the bot's last turn replays.
# Each case prints the processor time of the client and its web processes
# as a share of one core, the gaps between due frames (p50, p99, max),
# how many of those frames were drawn (an unchanged menu draws only its text
# caret's blinks while it has the focus, some 32 frames in 20 s, and about
# one without it), and how many paints of the page's changed rectangles it
# took.
# The load average is printed first: other programs' work slows the frames.
# The run keeps the processors it was started on (taskset -c 2-7 bash
# tools/measure-rest.sh stays on 2-7); MEASURE_CPUS (taskset's list) puts it
# on those instead.
#   bash tools/measure-rest.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-rest.XXXXXX")
trap 'rm -rf "$work"' EXIT

pin=()
if [ -n "${MEASURE_CPUS:-}" ]; then
  pin=(taskset -c "$MEASURE_CPUS")
fi

run_case() {
  local name=$1
  shift
  echo "== $name"
  mkdir -p "$work/$name"
  XDG_RUNTIME_DIR="$work/$name" XDG_DATA_HOME="$work/$name" SDL_AUDIODRIVER=dummy \
    NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "${pin[@]}" bash "$root/tools/with-xvfb.sh" \
    "$build/tools/tarnwick-demo" --root "$root" --desktop 1600x1200x32 \
    --measure "$seconds" "$@" 2>&1 | grep -E '^(measured|frames|replays|page paints)'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run_case menu-focused --menu
run_case menu-unfocused --menu --unfocused
run_case menu-minimised --menu --minimised
run_case menu-message-box --menu --popup "A message over the menu"
run_case board-focused
run_case board-unfocused --unfocused
run_case board-minimised --minimised
run_case board-message-box --popup "A message over the board"
run_case board-replay --replay
