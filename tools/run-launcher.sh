#!/usr/bin/env bash
# Runs the built launcher on the default machine prefix with a fresh run-once
# flag file. With a display the window opens there; without one the launcher
# runs under a private Xvfb session and a screenshot of the shown page is
# left behind (its path is printed), then that run is ended.
set -euo pipefail
exe=$1
shift || true
here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$exe")

flag=$("$build/tools/hostpath" '%SystemDrive%\Quarnel\LauncherNeverRan.flag')
mkdir -p "$(dirname "$flag")"
: > "$flag"

if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

shot="$build/launcher-screenshot.png"
"$here/../tests/platform/run-under-x.sh" bash -c '
  set -euo pipefail
  exe=$1; shot=$2; shift 2
  "$exe" "$@" & pid=$!
  # The page shows the window itself once its script runs.
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quarnel\$" | head -n 1)
  "'"$here"'/wait-page-ready.sh" "$wid"
  import -window root "$shot"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' run "$exe" "$shot" "$@"
echo "screenshot: $shot"
