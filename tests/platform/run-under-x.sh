#!/usr/bin/env bash
# Runs one command on a private X server with a real window manager:
# Xvfb on a free display, a D-Bus session, xfwm4 without its compositor.
# Waits for the window manager to announce itself before starting the
# command; tears everything down afterwards and passes the command's status on.
#
# Usage: run-under-x.sh [--screen WxHxD] command [args...]
set -euo pipefail

screen="1920x1080x24"
if [ "${1:-}" = "--screen" ]; then
  screen="$2"
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] command [args...]" >&2; exit 2; }

workdir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  stop_x
  rm -rf "$workdir"
}
trap cleanup EXIT

# -displayfd makes the server pick a free display and write its number once it
# accepts connections; reading the fifo waits for exactly that. Servers that
# pick their display at the same moment can take each other's socket away
# (seen with many tests starting at once), so the starts of this script's
# servers take turns; a display that still cannot be opened is given up for
# another server.
start_x() {
  local attempt
  for attempt in 1 2 3; do
    {
      flock 9
      start_server
    } 9>"${TMPDIR:-/tmp}/run-under-x.lock"
    xprop -root >/dev/null 2>&1 && return 0
    echo "display $DISPLAY cannot be opened; starting another server" >&2
    stop_x
  done
  echo "no X server could be opened" >&2
  exit 1
}
start_server() {
  rm -f "$workdir/displayfd"
  mkfifo "$workdir/displayfd"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$workdir/displayfd" 9>&- \
    >"$workdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_number <"$workdir/displayfd" || {
    echo "Xvfb did not start" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
  }
  export DISPLAY=":$display_number"
}
stop_x() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}
start_x
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11
# No accessibility bus: nothing here reads it, and it slows every start.
export NO_AT_BRIDGE=1

# The session part runs inside dbus-run-session, so xfwm4 and the command see
# one bus, and the bus ends with it.
export RUN_UNDER_X_TIMEOUT="${RUN_UNDER_X_TIMEOUT:-20}"
exec_in_session='
set -u
xfwm4 --compositor=off --sm-client-disable >"$RUN_UNDER_X_LOG" 2>&1 &
wm_pid=$!
trap "kill $wm_pid 2>/dev/null; wait $wm_pid 2>/dev/null" EXIT
# The window manager is ready once the root window names its check window
# and that window exists. xprop -spy prints the root properties and then each
# change, so this waits on events, not on a clock. It runs line-buffered (a
# pipe would hold its lines back) and without a property filter (the atom
# may not exist yet, and xprop would then never report it).
wm_ready() {
  local id
  id=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n "s/.*window id # //p")
  [ -n "$id" ] && xprop -id "$id" >/dev/null 2>&1
}
if ! wm_ready; then
  coproc SPY { exec timeout "$RUN_UNDER_X_TIMEOUT" stdbuf -oL xprop -root -spy; }
  while ! wm_ready; do
    # The spy is gone when it could not open the display: a failure too.
    { [ -n "${SPY[0]:-}" ] && read -r -u "${SPY[0]}" _; } || { echo "window manager did not start" >&4; cat "$RUN_UNDER_X_LOG" >&4; : >"$RUN_UNDER_X_WM_FAILED"; exit 1; }
  done
  kill "$SPY_PID" 2>/dev/null || true
fi
"$@" >&3 2>&4 3>&- 4>&-
'
export RUN_UNDER_X_LOG="$workdir/xfwm4.log"
export RUN_UNDER_X_WM_FAILED="$workdir/wm-failed"
# The bus and the services it starts (the accessibility bus that WebKit asks
# for, xfconfd) write to a log of their own: they may outlive the command for
# a while, and holding the caller's output open would keep a test runner
# waiting for them. Only the command writes to the caller's output (3 and 4).
session_log="$workdir/session.log"
# Seldom (about once in a few hundred starts under load) the window manager
# cannot open the new display; a fresh server is started once more then,
# before the command has run.
set +e
dbus-run-session -- bash -c "$exec_in_session" run-under-x "$@" 3>&1 4>&2 >>"$session_log" 2>&1
status=$?
if [ -e "$RUN_UNDER_X_WM_FAILED" ]; then
  rm -f "$RUN_UNDER_X_WM_FAILED"
  cat "$workdir/xvfb.log" >&2
  stop_x
  start_x
  dbus-run-session -- bash -c "$exec_in_session" run-under-x "$@" 3>&1 4>&2 >>"$session_log" 2>&1
  status=$?
fi
set -e
# A failing command may have failed for a reason only the session saw.
if [ "$status" -ne 0 ] && [ -s "$session_log" ]; then
  echo "--- the X session's log:" >&2
  cat "$session_log" >&2
fi
exit $status
