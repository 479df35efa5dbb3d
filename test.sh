#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, platform,
# page and end-to-end tests, then the unit and platform tests again under the address and
# undefined-behaviour sanitizers. Each test that needs a display starts its
# own private Xvfb session with a window manager. Both builds treat compiler
# warnings as errors.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 4)

bash "$here/tools/install-deps.sh"

build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DVELTRO_SYSLOG_HOST=127.0.0.1 \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

asan="$here/build-asan"
cmake -S "$here" -B "$asan" -G Ninja -DVELTRO_SANITIZE=ON -DVELTRO_WITH_GTK=OFF \
  -DVELTRO_SYSLOG_HOST=127.0.0.1 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$asan" -j "$jobs"

status=0
# The tests that share the machine with a window manager and a web engine get
# a second run when they fail (one failure under load was seen in many runs).
"$here/tools/ctest-with-retry.sh" "$build" "$jobs" "browser|display" || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs" -LE "browser|display|e2e" || status=1
exit $status
