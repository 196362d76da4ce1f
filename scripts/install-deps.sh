#!/usr/bin/env bash
# Installs the Debian packages Marovia needs to build, run and test, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build pkgconf g++ openssl
  qt6-base-dev qt6-base-dev-tools libqt6test6
  libre2-dev libicu-dev libfontconfig-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick fonts-wqy-microhei trayer
  dbus-daemon at-spi2-core python3-pyatspi
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils g++-mingw-w64-x86-64-posix
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
