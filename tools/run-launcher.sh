#!/usr/bin/env bash
# Runs the built launcher on the default machine prefix with a fresh run-once
# flag file. With a display the window opens there; without one the launcher
# runs under a private Xvfb session: once the page is shown a screenshot is
# left behind (its path is printed), and the run is ended through the page's
# own close dialog and its Quit button, so the run's log is complete.
set -euo pipefail
exe=$(realpath "$1")
shift || true
here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$exe")

. "$build/tools/launcher-facts.sh"
flag=$("$build/tools/hostpath" "%SystemDrive%\\$product_word\\$run_once_flag_name")
mkdir -p "$(dirname "$flag")"
: > "$flag"

if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

shot="$build/launcher-screenshot.png"
"$here/../tests/platform/run-under-x.sh" bash -c '
  set -euo pipefail
  exe=$1; shot=$2; tools=$3; shift 3
  "$exe" "$@" & pid=$!
  PYTHONPATH="$tools/../tests/e2e" python3 - "$shot" "$pid" <<"PY"
import sys
import xwindow
wid = xwindow.find_window(pid=int(sys.argv[2]))
# The page draws its launch button red once its texts are filled.
xwindow.wait_for_boxes(wid, (0xFF, 0x3A, 0x1E), 1)
xwindow.wait_until_still(wid)
xwindow.run("import", "-window", "root", sys.argv[1])
xwindow.activate(wid)
xwindow.key("Escape")
buttons = xwindow.wait_for_boxes(wid, (235, 235, 235), 2, tolerance=1)
if len(buttons) == 2:
    xwindow.click_box(wid, buttons[1])
PY
  timeout 20 tail --pid="$pid" -f /dev/null || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' run "$exe" "$shot" "$here" "$@"
echo "screenshot: $shot"
