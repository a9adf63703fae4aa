#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, a 1600 x 1200 screen at
# 24 bits (what the page tests and the demos expect), and ends the display
# with it; exits with the command's status.
#
# The X server picks the free display number itself (-displayfd), so that
# runs started at the same moment never meet on one number, as two
# searches of `xvfb-run -a` can: the loser's server fails to start and its
# command then talks to the other's server, which refuses its cookie. The
# display takes only connections that carry its cookie.
#   bash tools/with-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=
command=
finish() {
  if [ -n "$command" ]; then
    kill -TERM "$command" 2>/dev/null || true
    wait "$command" 2>/dev/null || true
  fi
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
# A stop (a test's timeout, `timeout`) ends the command and the display.
trap 'exit 143' TERM
trap 'exit 130' INT

cookie=$(mcookie)
: >"$work/server"
: >"$work/client"
# The server takes every cookie of its file, whatever display it names.
xauth -q -f "$work/server" add :0 . "$cookie"
mkfifo "$work/number"
Xvfb -displayfd 3 -auth "$work/server" -nolisten tcp -screen 0 1600x1200x24 \
  3>"$work/number" >"$work/Xvfb.log" 2>&1 &
server=$!
number=
read -r -t 120 number <"$work/number" || true
if [ -z "$number" ]; then
  cat "$work/Xvfb.log" >&2
  echo "with-xvfb.sh: Xvfb did not start" >&2
  exit 1
fi
xauth -q -f "$work/client" add ":$number" . "$cookie"

DISPLAY=":$number" XAUTHORITY="$work/client" "$@" <&0 &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
