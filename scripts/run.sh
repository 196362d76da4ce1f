#!/usr/bin/env bash
# Builds Marovia without its tests in ./build-run, installs it into ./build-run/prefix and
# starts the installed program. Installed, it keeps its data in the per-user folder, so the
# data outlives a deleted build folder. Only what building and running need is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVIA_BUILD_TESTS=OFF >/dev/null
cmake --build build-run
cmake --install build-run --prefix build-run/prefix >/dev/null
exec ./build-run/prefix/bin/marovia
