#!/usr/bin/env bash
# Installs what is missing, builds, and runs the launcher on the default
# machine prefix with a fresh run-once flag file so that its window opens.
# Without a display it runs under a private Xvfb session, waits until the page
# is shown, leaves a screenshot and prints its path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

bash "$here/tools/install-deps.sh"
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)"

exec "$here/tools/run-launcher.sh" "$build/VeltroLauncher" "$@"
