#!/usr/bin/env bash
# Configures and builds Marovia in ./build as CI does: with the tests and strict warnings
# (installs missing packages first). scripts/test.sh builds through this script with the
# same flags, so one after the other builds nothing twice. Extra arguments go to CMake's
# configure step after these flags (one that undoes them makes the next test.sh rebuild).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVIA_BUILD_TESTS=ON \
    -DMAROVIA_STRICT_WARNINGS=ON "$@" >/dev/null
cmake --build build
