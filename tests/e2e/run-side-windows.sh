#!/usr/bin/env bash
# Drives the side windows of the real program as a user would, under Xvfb with a
# system tray, against tests/e2e/engines.py in a private network namespace: the
# history of a listed site with more than twenty runs, an edited and saved sites
# list, a whois and an IP lookup, and the update notice after closing the main
# window; and the faults found that way: a close while the update check waits, the
# whois memo's scroll bar and Escape on its open list, where the keyboard lands in a
# freshly opened IP window and a reopened site list editor, a browser that cannot be
# started, a 50 MiB whois answer (its time and memory go to big-whois.txt), a version
# page "2.", and a second start. Keeps a screenshot of each step. Needs root (unshare).
#
#   tests/e2e/run-side-windows.sh <marovia executable> <output folder>
set -euo pipefail
[ -n "${MAROVIA_E2E_TRACE:-}" ] && set -x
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

# The leftover of a save killed before its rename, two minutes old: the start removes it,
# and keeps a user's file of a name alike.
printf 'x' >"$work/kavix/website.txt.marovia-tmp-vrcBIl"
printf 'x' >"$work/kavix/website.txt.backup"
touch -d '-2 minutes' "$work/kavix/website.txt.marovia-tmp-vrcBIl" "$work/kavix/website.txt.backup"

# No browser can be started here.
export BROWSER=/nonexistent/browser
(cd / && exec "$work/marovia") & pids+=($!)
program=$!
wait_for 10 has_window Marovia
[ ! -e "$work/kavix/website.txt.marovia-tmp-vrcBIl" ] || { echo "FAIL: the leftover of a save is still there"; exit 1; }
[ -e "$work/kavix/website.txt.backup" ] || { echo "FAIL: a user's file was removed at the start"; exit 1; }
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

# Opened again after that save by mouse, the editor takes typed text in its box.
click_toolbar 0
wait_for 10 has_window 管理站点
editor=$(window_named 管理站点)
xdotool windowfocus --sync "$editor"
xdotool key ctrl+End Return
xdotool type --delay 20 "ef.test"
shot editor-reopened
xdotool mousemove --window "$editor" 45 308 click 1
wait_for 10 grep -q 'ef.test' "$work/kavix/website.txt"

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

# A 27-line record scrolls at the memo's font.
xdotool key ctrl+a
xdotool type --delay 20 "lines27.test"
xdotool key Return
wait_for 10 grep -q 'GET /cgi-bin/whois?domain=lines27.test ' "$out/requests.log"
shot whois-27-lines

# Escape closes the open drop-down list first, then the window.
xdotool mousemove --window "$whois" 272 42 click 1
sleep 0.5
shot whois-list-open
xdotool key Escape
sleep 0.5
has_window 域名查询 || { echo "FAIL: Escape on the open list closed the whois window"; exit 1; }
xdotool windowfocus --sync "$whois"
xdotool key Escape
wait_for 10 eval '! has_window 域名查询'

# A whois answer of 50 MiB: the memo shows its first 1 MiB and the window goes on working.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program/stat"; }
settled() {  # true once the program used no processor time for half a second
  local before; before=$(cpu_ticks); sleep 0.5; [ "$(cpu_ticks)" = "$before" ]
}
click_toolbar 38
wait_for 10 has_window 域名查询
whois=$(window_named 域名查询)
xdotool windowfocus --sync "$whois"
xdotool mousemove --window "$whois" 100 42 click 1
xdotool key ctrl+a
xdotool type --delay 20 "big.test"
peak_before=$(awk '/VmHWM/ { print $2 }' "/proc/$program/status")
started=$(date +%s.%N)
xdotool key Return
wait_for 20 grep -q 'GET /cgi-bin/whois?domain=big.test ' "$out/requests.log"
wait_for 60 settled
finished=$(date +%s.%N)
peak_after=$(awk '/VmHWM/ { print $2 }' "/proc/$program/status")
printf 'whois answer of 50 MiB: %.1f s from Enter until the program is idle again (less the 0.5 s idle probe), peak resident %s kB before, %s kB after\n' \
  "$(awk -v a="$started" -v b="$finished" 'BEGIN { print b - a - 0.5 }')" "$peak_before" "$peak_after" | tee "$out/big-whois.txt"
shot whois-big

# IP lookup, opened right after the big answer: typing into the fresh window leaves the
# prompt alone (the focus is on the query button); then the click clears the prompt.
click_toolbar 58
wait_for 10 has_window " IP地址查询"
ipwin=$(window_named " IP地址查询")
xdotool windowfocus --sync "$ipwin"
xdotool type --delay 20 "12"
xdotool key Return
wait_for 10 grep -q 'GET /ip/data/?ip=' "$out/requests.log"
grep -qE 'GET /ip/data/\?ip=[^ ]*12 ' "$out/requests.log" && { echo "FAIL: typed text went into the prompt"; exit 1; }
shot ip-fresh
xdotool mousemove --window "$ipwin" 60 42 click 1
xdotool type --delay 20 "8.8.8.8"
xdotool key Return
wait_for 10 grep -q 'GET /ip/data/?ip=8.8.8.8 ' "$out/requests.log"
shot ip

# With no browser to start, the toolbar's 访问官网 says so and shows the address.
click_toolbar 78
marovia_windows() { xdotool search --onlyvisible --name '^Marovia$' 2>/dev/null | wc -l; }
wait_for 10 eval '[ "$(marovia_windows)" -eq 2 ]'
shot browser-failure
xdotool key Return
wait_for 10 eval '[ "$(marovia_windows)" -eq 1 ]'

# Closing the main window hides it and asks the version page (1.5, answered after 2 s).
# Brought back by a second start, which ends at once, and closed again while that check
# still waits, it hides again and asks again; the notice shows.
version_requests() { grep -c 'GET /version.html ' "$out/requests.log" || true; }
second_start_ends() {
  (cd / && exec "$work/marovia") & local second=$!
  local deadline=$((SECONDS + 10))
  while kill -0 "$second" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { kill "$second"; echo "FAIL: the second start did not end"; exit 1; }
    sleep 0.1
  done
  wait "$second" || { echo "FAIL: the second start ended with an error"; exit 1; }
}
printf '1.5\n2\n' >"$out/version-control.txt"
xdotool mousemove --window "$main" 186 12 click 1
wait_for 10 eval '[ "$(version_requests)" -eq 1 ]'
has_window Marovia && { echo "FAIL: the main window is still shown"; exit 1; }
second_start_ends
wait_for 10 has_window Marovia
shot raised-by-second-start
xdotool mousemove --window "$main" 186 12 click 1
wait_for 10 eval '[ "$(version_requests)" -eq 2 ]'
has_window Marovia && { echo "FAIL: a close while the check waits left the main window shown"; exit 1; }
wait_for 10 has_window " Marovia"
shot update
has_window Marovia && { echo "FAIL: the main window is still shown"; exit 1; }

# A version page "2." is no number: no notice.
notice=$(window_named " Marovia")
xdotool windowfocus --sync "$notice"
xdotool key Escape
wait_for 10 eval '! has_window " Marovia"'
printf '2.\n0\n' >"$out/version-control.txt"
second_start_ends
wait_for 10 has_window Marovia
xdotool mousemove --window "$main" 186 12 click 1
wait_for 10 eval '[ "$(version_requests)" -eq 3 ]'
sleep 2
has_window " Marovia" && { echo "FAIL: the version page 2. showed the notice"; exit 1; }
shot no-notice-for-2
echo "PASS"
