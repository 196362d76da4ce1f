#!/usr/bin/env bash
# Shows all seven windows and the tray menu on a virtual screen and saves screenshots:
# the whole screen, one picture per window and of the menu, and the main window rolled up
# by a click on its roll-up button. BUILD_DIR picks the build folder (default: build).
# SCALE is the display scale (QT_SCALE_FACTOR, default 1). The pictures go to the scratch
# folder <build>/screenshots, or <build>/screenshots/scale-<percent> at another scale;
# --docs refreshes the README's pictures in docs/screenshots instead (OUT overrides both).
#
#   scripts/screenshot-windows.sh                # build/screenshots
#   SCALE=2 scripts/screenshot-windows.sh --docs # docs/screenshots/scale-200
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
pictures=$build/screenshots
case "${1:-}" in
  --docs) pictures=docs/screenshots ;;
  "") ;;
  *) echo "usage: $0 [--docs]" >&2; exit 2 ;;
esac
scale=${SCALE:-1}
percent=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 100 + 0.5 }')
if [ "$percent" -eq 100 ]; then
  out=${OUT:-$pictures}
else
  out=${OUT:-$pictures/scale-$percent}
fi
screen=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", int(1920 * s + 0.999), int(1080 * s + 0.999) }')
display=97
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
display=:$display

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target marovia_show_windows >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

wait_for() {  # wait_for <pattern>: until the helper has printed a matching line
  for _ in $(seq 100); do grep -q "$1" "$work/helper.txt" && return 0; sleep 0.1; done
  echo "the window helper never printed '$1'" >&2
  return 1
}

QT_SCALE_FACTOR=$scale XDG_RUNTIME_DIR=$work "$build/tests/forms/marovia_show_windows" >"$work/helper.txt" 2>"$work/helper.err" &
pids+=($!)
wait_for '^ready'

import -window root "$out/all-windows.png"
while read -r _ name x y w h; do
  convert "$out/all-windows.png" -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
done < <(grep '^window ' "$work/helper.txt")

# The open menu holds the pointer: Escape closes it before the click.
xdotool key Escape
wait_for '^menu closed'
read -r _ rx ry < <(grep '^rollup ' "$work/helper.txt")
xdotool mousemove "$rx" "$ry" click 1
wait_for '^resized'
# The resize is announced before the window is repainted at its new size.
sleep 0.3
read -r _ name x y w h < <(grep '^window mainFrm ' "$work/helper.txt")
read -r _ w h < <(grep '^resized ' "$work/helper.txt" | tail -n 1)
import -window root "$work/rolled.png"
margin=$(awk -v s="$scale" 'BEGIN { printf "%d", 20 * s }')
convert "$work/rolled.png" -crop "${w}x$((h + margin))+${x}+${y}" +repage "$out/mainFrm-rolled-up.png"

ls -1 "$out"
