#!/usr/bin/env bash
# Installs the Debian packages Marovia needs, when any is missing:
#
#   scripts/install-deps.sh          what building and running the program need (run.sh)
#   scripts/install-deps.sh --test   that and what the tests, fuzzers and benchmarks need
#   scripts/install-deps.sh --bench  that and valgrind, whose callgrind counts one query run
#
# One package a line.
set -euo pipefail

# Building and running the program.
packages=(
  cmake
  ninja-build
  pkgconf
  g++
  qt6-base-dev
  qt6-base-dev-tools
  qt6-charts-dev
  libqt6opengl6-dev
  libre2-dev
  qtkeychain-qt6-dev
  libfontconfig-dev
  fonts-wqy-microhei
  qt6-translations-l10n
  ca-certificates
)

# The tests, the fuzzers, the benchmarks and the package checks.
test_packages=(
  libqt6test6
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libcurl4-openssl-dev
  xvfb
  xdotool
  x11-utils
  imagemagick
  trayer
  clang
  clang-format
  libclang-rt-14-dev
  dpkg-dev
  file
  desktop-file-utils
  appstream
  iproute2
  python3
  openssl
  dbus-daemon
  at-spi2-core
  python3-pyatspi
  g++-mingw-w64-x86-64-posix
  git
)

# The benchmarks' instruction count only.
bench_packages=(
  valgrind
)

case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  --bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--test | --bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root (there is no sudo here), then run this again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
