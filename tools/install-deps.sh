#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the launcher.
# Idempotent: packages already present are skipped, so repeated runs are quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost-log1.74-dev libboost-filesystem1.74-dev libboost-thread1.74-dev
  libboost-system1.74-dev libboost-date-time1.74-dev
  libgtest-dev libgmock-dev googletest
  libgtk-3-dev libwebkit2gtk-4.1-dev
  binutils-mingw-w64-i686
  fonttools eot-utils librsvg2-bin
  xvfb xfwm4 dbus-x11 xdotool wmctrl x11-utils x11-apps imagemagick
  chromium
  hyperfine pkexec xdg-utils surf
  strace gdb
  libfaketime
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js and npm normally come with the machine; Debian's npm conflicts with
# a newer npm already present, so only fall back to Debian's when none is there.
if ! command -v npm >/dev/null 2>&1; then
  ${SUDO:-} apt-get install -y -qq --no-install-recommends nodejs npm
fi
