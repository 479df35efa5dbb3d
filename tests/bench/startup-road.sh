#!/usr/bin/env bash
# Times the start that ends at the run-once flag rule (the one most users see
# at every login) against a tiny C program that appends one line to a file.
# Usage: tests/bench/startup-road.sh <build folder>; prints hyperfine's table
# and, as its last line, the ratio of the medians (300 runs after warm-up).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
exe="$build/VeltroLauncher"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/append.c" <<'C'
#include <stdio.h>
int main(void) {
  FILE* f = fopen("append.log", "a");
  if (!f) return 1;
  fputs("[2026-12-21 00:00:00.000000] info one line\n", f);
  return fclose(f) != 0;
}
C
cc -O2 -o "$work/append" "$work/append.c"

export VELTROLAUNCHER_PREFIX="$work/prefix"
unset DISPLAY WAYLAND_DISPLAY
"$exe" >/dev/null  # creates the prefix

cd "$work"
hyperfine -N --warmup 20 --runs 300 --export-json "$work/times.json" \
  -n launcher "$exe" -n append "$work/append" >&2
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print("median launcher %.2f ms, append %.2f ms, ratio %.2f" % (
    results["launcher"] * 1e3, results["append"] * 1e3, results["launcher"] / results["append"]))
PY
