#!/usr/bin/env bash
# Draws the history window offscreen with a sample site of twenty runs, on its table tab
# and on its trend chart tab, at 100 % and 200 %: docs/screenshots/Jilu-table.png,
# Jilu-chart.png and the same in docs/screenshots/scale-200. BUILD_DIR picks the build
# folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target marovia_history_shots >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
for percent in 100 200; do
  out=docs/screenshots
  [ "$percent" -eq 100 ] || out=docs/screenshots/scale-$percent
  mkdir -p "$out"
  dpi=$((96 * percent / 100))
  printf '{ "screens": [ { "name": "shots", "x": 0, "y": 0, "width": %d, "height": %d, "logicalDpi": %d, "logicalBaseDpi": 96 } ] }\n' \
    $((1920 * percent / 100)) $((1080 * percent / 100)) "$dpi" >"$work/screen.json"
  QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" XDG_RUNTIME_DIR=$work \
    "$build/tests/forms/marovia_history_shots" "$out" 2>/dev/null
  ls -1 "$out"/Jilu-table.png "$out"/Jilu-chart.png
done
