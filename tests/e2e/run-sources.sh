#!/usr/bin/env bash
# Starts the real program with a sources.json that has a mistake in it: one message box
# names the file, the line and the key path; once it is closed, a query runs on the
# built-in set, byte for byte as always, and the file is left exactly as it was.
# Needs root (unshare).
#
#   tests/e2e/run-sources.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

source "$here/common.sh"

start_accessibility_bus
export XDG_CONFIG_HOME="$work/config"

mkdir -p "$work/kavix/data"
printf 'ab.test\r\n' >"$work/kavix/website.txt"
printf '{\n  "format": 1,\n  "lookups": {\n    "BaiduSiteCount": {\n      "request": { "target": "/s?wd=" }\n    }\n  }\n}\n' \
  >"$work/kavix/sources.json"
cp "$work/kavix/sources.json" "$out/sources.json.given"

windows() { xdotool search --onlyvisible --name '^Marovia$' 2>/dev/null || true; }
window_count() { windows | wc -l; }
# The two windows titled "Marovia", narrowest first: the main window, then the box.
windows_by_width() {
  for w in $(windows); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$WIDTH $w"
  done | sort -n | cut -d' ' -f2
}
box_shown() { [ "$(window_count)" -eq 2 ]; }
box_read() {
  /usr/bin/python3 "$here/a11ytext.py" >"$out/a11y-box.txt" 2>/dev/null
  grep -qF 'sources.json 第 5 行：lookups.BaiduSiteCount.request.target' "$out/a11y-box.txt"
}

(cd / && exec "$work/marovia") & app=$!; pids+=($app)
wait_for 10 box_shown
wait_for 10 box_read
sleep 0.3
import -window root "$out/sources-error.png"
grep -qF "$work/kavix/sources.json" "$out/a11y-box.txt" || { echo "FAIL: the box names the file"; exit 1; }
echo "ok: one box names the file, its line and the key path"

box=$(windows_by_width | tail -n 1)
xdotool windowfocus --sync "$box"
xdotool key Return
one_window() { [ "$(window_count)" -eq 1 ]; }
wait_for 10 one_window

win=$(windows_by_width | head -n 1)
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 60 45 click 1
xdotool type --delay 20 "ab.test"
xdotool key Return
wait_for 60 test -s "$work/kavix/data/ab.test.txt"
grep -q '^GET /s?wd=site:ab.test HTTP/1.1' "$out/requests.log" \
  || { echo "FAIL: Baidu asked as the built-in set says"; exit 1; }
line=$(iconv -f GBK -t UTF-8 "$work/kavix/data/ab.test.txt")
case "$line" in
  1230/456,*) echo "ok: the query ran on the built-in set: $line" ;;
  *) echo "FAIL: record line $line"; exit 1 ;;
esac
cmp -s "$work/kavix/sources.json" "$out/sources.json.given" || { echo "FAIL: sources.json was rewritten"; exit 1; }
echo "ok: sources.json left as it was"
kill $app; wait $app 2>/dev/null || true
