#!/usr/bin/env bash
# Runs every test of a build folder. A failing test that carries one of the
# given labels runs once more and counts as passed when that run passes; the
# names of such tests are printed. Any other failing test counts at once. The
# first run's output stays in the log.
#
# Usage: ctest-with-retry.sh <build folder> <jobs> <labels regex>
set -euo pipefail
build=$1 jobs=$2 retry_labels=$3

# The names of the tests that the last run in the build folder $1 saw fail.
failed_tests() {
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  if [ -f "$log" ]; then sed 's/^[0-9]*://' "$log"; fi
}

# The lines of $1 that are not among the lines of $2.
lines_without() {
  grep -Fvx -f <(printf '%s\n' "$2") <<<"$1" || true
}

status=0
if ! ctest --test-dir "$build" --output-on-failure -j "$jobs"; then
  failed=$(failed_tests "$build")
  retryable=$(ctest --test-dir "$build" -N -L "$retry_labels" | sed -n 's/^ *Test *#[0-9]*: //p')
  retry=$(grep -Fx -f <(printf '%s\n' "$retryable") <<<"$failed" || true)
  if [ -n "$(lines_without "$failed" "$retry")" ] || [ -z "$retry" ]; then status=1; fi
  if [ -n "$retry" ]; then
    echo "Running once more: $(paste -sd' ' <<<"$retry")"
    # ctest keeps the last list of failures when a run has none.
    rm -f "$build/Testing/Temporary/LastTestsFailed.log"
    names=$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$retry" | paste -sd'|')
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "^($names)\$" || status=1
    passed_on_retry=$(lines_without "$retry" "$(failed_tests "$build")")
    if [ -n "$passed_on_retry" ]; then
      echo "Passed only when run a second time:"
      sed 's/^/  /' <<<"$passed_on_retry"
    fi
  fi
fi
exit $status
