#!/usr/bin/env bash
# Drives the side windows of the real program as a user would, under Xvfb with a
# system tray, against tests/e2e/engines.py in a private network namespace: the
# history of a listed site with more than twenty runs, an edited and saved sites
# list, a whois and an IP lookup, and the update notice after closing the main
# window. Keeps a screenshot of each step. Needs root (unshare).
#
#   tests/e2e/run-side-windows.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

source "$here/common.sh"
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 & pids+=($!)
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
shot() { sleep 0.5; import -window root "$out/$1.png"; }
records_are() { [ "$(wc -l <"$work/kavix/data/ab.test.txt")" -eq "$1" ]; }

# A listed site with 24 earlier runs.
mkdir -p "$work/kavix/data"
printf 'ab.test\r\n' >"$work/kavix/website.txt"
for i in $(seq 1 24); do
  printf '%s/1,2/2,3/3,4/4,5/5,6/6,7/7,1,50,1,000,99,2026/1/%s\r\n' "$i" "$i"
done >"$work/kavix/data/ab.test.txt"

(cd / && exec "$work/marovia") & pids+=($!)
wait_for 10 has_window Marovia
main=$(window_named Marovia)
click_toolbar() { xdotool mousemove --window "$main" $((16 + $1)) 34 click 1; }

# One more run: 25 lines.
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 60 45 click 1
xdotool type --delay 20 "ab.test"
xdotool key Return
wait_for 60 records_are 25
shot main

# The history: select the site; the file is cut back to its newest twenty.
click_toolbar 18
wait_for 10 has_window " 查询记录"
history=$(window_named " 查询记录")
xdotool mousemove --window "$history" 40 36 click 1
wait_for 10 records_are 20
shot history
head -c 40 "$work/kavix/data/ab.test.txt" | grep -q '^6/1,' || { echo "FAIL: the oldest kept line is not run 6"; exit 1; }
xdotool windowfocus --sync "$history"
xdotool key Escape

# The site list editor: add a site and save.
click_toolbar 0
wait_for 10 has_window 管理站点
editor=$(window_named 管理站点)
xdotool windowfocus --sync "$editor"
xdotool mousemove --window "$editor" 100 120 click 1
xdotool key ctrl+End Return
xdotool type --delay 20 "cd.test"
shot editor
xdotool mousemove --window "$editor" 45 308 click 1
wait_for 10 grep -q 'cd.test' "$work/kavix/website.txt"
[ "$(od -An -c "$work/kavix/website.txt" | tr -s ' ' | tr -d '\n')" = " a b . t e s t \r \n c d . t e s t" ] ||
  { echo "FAIL: sites list: $(od -c "$work/kavix/website.txt")"; exit 1; }

# Whois.
click_toolbar 38
wait_for 10 has_window 域名查询
whois=$(window_named 域名查询)
xdotool windowfocus --sync "$whois"
xdotool mousemove --window "$whois" 100 42 click 1
xdotool type --delay 20 "www.ab.test"
xdotool key Return
wait_for 10 grep -q 'GET /cgi-bin/whois?domain=ab.test ' "$out/requests.log"
shot whois

# IP lookup: the click clears the prompt.
click_toolbar 58
wait_for 10 has_window " IP地址查询"
ipwin=$(window_named " IP地址查询")
xdotool windowfocus --sync "$ipwin"
xdotool mousemove --window "$ipwin" 60 42 click 1
xdotool type --delay 20 "8.8.8.8"
xdotool key Return
wait_for 10 grep -q 'GET /ip/data/?ip=8.8.8.8 ' "$out/requests.log"
shot ip

# Closing the main window hides it and shows the update notice (the page says 1.5).
xdotool mousemove --window "$main" 186 12 click 1
wait_for 10 grep -q 'GET /version.html ' "$out/requests.log"
wait_for 10 has_window " Marovia"
shot update
has_window Marovia && { echo "FAIL: the main window is still shown"; exit 1; }
echo "PASS"
