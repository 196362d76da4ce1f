#!/usr/bin/env bash
# Builds the benchmarks in ./build-bench (Release) and runs them: prints one table and
# writes it, with the machine it ran on, to docs/benchmarks.md. Extra arguments go to the
# runner (Google Benchmark flags, e.g. --benchmark_filter=query).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench
mkdir -p build-bench
if ! { cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DMAROVIA_BUILD_TESTS=OFF -DMAROVIA_BUILD_BENCHMARKS=ON &&
       cmake --build build-bench --target marovia_bench marovia_bench_cli; } >build-bench/build.log 2>&1; then
  cat build-bench/build.log
  exit 1
fi

export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY
pids=()
cleanup() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"; }
trap cleanup EXIT

# The started programs run under Xvfb when it is there, as on a desktop; else offscreen.
if command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null; then
  display=71
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 & pids+=($!)
  for _ in $(seq 100); do DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  export DISPLAY=":$display" MAROVIA_BENCH_CHILD_PLATFORM=xcb
fi

build-bench/bench/marovia_bench --report=docs/benchmarks.md "$@"

# The command line against the window, as two real programs on one scripted server.
{
  echo
  echo "## The command line against the window"
  echo
  echo "Measured by \`build-bench/bench/marovia_bench_cli\` in the same run (see its opening comment"
  echo "for the method): the window on the platform the started programs above use."
  echo
  build-bench/bench/marovia_bench_cli "${MAROVIA_BENCH_PAIRS:-60}"
} >>docs/benchmarks.md
