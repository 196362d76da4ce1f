#!/usr/bin/env bash
# Runs the real program as a user would: copied into an empty folder, under Xvfb,
# in a private network namespace whose /etc/hosts sends every service's host name
# to loopback, where tests/e2e/engines.py answers. Types a listed site, presses
# Enter and waits for the record line. Needs root (unshare).
#
#   tests/e2e/run-query.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

source "$here/common.sh"
main_window() { xdotool search --onlyvisible --name '^Marovia$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }

# First start: the data folder and an empty sites list appear.
(cd / && exec "$work/marovia") & app=$!; pids+=($app)
wait_for 10 test -f "$work/kavix/website.txt"
wait_for 10 has_main_window
test -d "$work/kavix/data" && [ ! -s "$work/kavix/website.txt" ] || { echo "FAIL: data folder"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
echo "main window at $X,$Y size ${WIDTH}x${HEIGHT}; bottom-right gap $((1920 - X - WIDTH)),$((1080 - Y - HEIGHT))"
kill $app; wait $app 2>/dev/null || true

# Second start with a listed site: query it.
printf 'ab.test\r\nexample.test\r\n' >"$work/kavix/website.txt"
(cd / && exec "$work/marovia") & app=$!; pids+=($app)
wait_for 10 has_main_window
win=$(main_window)
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 60 45 click 1
xdotool type --delay 20 "ab.test"
xdotool key Return
wait_for 60 test -s "$work/kavix/data/ab.test.txt"
sleep 0.5  # let the last repaint reach the screen before the picture is taken
import -window root "$out/main-window-query.png"
kill $app; wait $app 2>/dev/null || true

# Every request in its order with its headers: the IP service at each start, then
# the fourteen counts and the four ranks.
diff -u "$here/expected-requests.txt" "$out/requests.log" || { echo "FAIL: requests differ"; exit 1; }
line=$(iconv -f GBK -t UTF-8 "$work/kavix/data/ab.test.txt")
echo "record line: $line"
expected='1230/456,7890/321,2468/2468,约1357/97,8642/13,5000/64,9753/86,4,72,35,821,12345,'
case "$line" in
  "$expected"?*$'\r') ;;
  *) echo "FAIL: record line differs from $expected<time>"; exit 1 ;;
esac
[ "$(wc -l <"$work/kavix/data/ab.test.txt")" -eq 1 ] || { echo "FAIL: one record line expected"; exit 1; }
echo "PASS"
