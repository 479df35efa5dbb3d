#!/usr/bin/env bash
# Waits until the window's content stops changing (the page has filled its
# texts and its fonts have arrived): four identical captures in a row, polled
# at a short interval, for at most 30 seconds.
set -u
wid=$1
previous=""
same=0
for _ in $(seq 1 150); do
  current=$(import -window "$wid" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1)
  if [ "$current" = "$previous" ]; then
    same=$((same + 1))
    [ "$same" -ge 3 ] && exit 0
  else
    same=0
  fi
  previous=$current
  sleep 0.2
done
exit 0
