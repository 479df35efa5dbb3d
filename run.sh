#!/usr/bin/env bash
# Installs what is missing, builds, and runs the launcher on the default
# machine prefix with a fresh run-once flag file so that its window opens.
# Without a display it runs under a private Xvfb session, waits until the page
# is shown, leaves a screenshot and prints its path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

bash "$here/tools/install-deps.sh"
# The program as a user gets it, in a folder of its own: the test command's
# build sends the log records to a receiver of the tests. The settings that
# the tests change are reset here, so an earlier configuration cannot stay.
build="$here/build-run"
cmake -S "$here" -B "$build" -G Ninja -DVELTRO_SYSLOG_HOST= -DVELTRO_TESTS=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)"

exec "$here/tools/run-launcher.sh" "$build/VeltroLauncher" "$@"
