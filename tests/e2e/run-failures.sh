#!/usr/bin/env bash
# Runs the real program against scripted services that fail in many ways, and reads
# its main window as a screen reader does (at-spi): each failed cell and rank display
# carries its reason, each real answer none, and the record line keeps "0" for the
# failed values. Then: with no service answering no record line is written and the
# window says so; Stop (Escape, then the button) ends a waiting run within a second
# and writes nothing; "AB.TEST" typed beside a listed "ab.test" is queried as typed
# and not recorded. Screenshots at 100 % and 200 %. Needs root (unshare).
#
#   tests/e2e/run-failures.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

# Nothing listens on 127.0.0.2: the Soso queries are refused.
extra_hosts=$'127.0.0.2 www.soso.com\n'
away_hosts="www.soso.com"
source "$here/common.sh"

start_accessibility_bus

scale=1
app=
main_window() { xdotool search --onlyvisible --name '^Marovia$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
start_program() {  # start_program <scale>
  scale=$1
  (cd / && exec env QT_SCALE_FACTOR="$scale" "$work/marovia") & app=$!; pids+=($app)
  wait_for 10 has_main_window
  wait_for 10 read_window start
}
stop_program() { kill "$app"; wait "$app" 2>/dev/null || true; }
click() { xdotool mousemove --window "$(main_window)" $(($1 * scale)) $(($2 * scale)) click 1; }
type_site() {  # type_site <text>: into the site box, replacing what it held
  xdotool windowfocus --sync "$(main_window)"
  click 60 55
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
}
site_box_enabled() {
  read_window now && /usr/bin/python3 -c '
import json, sys
w = json.load(open(sys.argv[1]))
sys.exit(0 if any(c["role"] == "combo box" and c["enabled"] for c in w["controls"]) == (sys.argv[2] == "yes") else 1)' \
    "$out/now.json" "$1"
}
run_started() { site_box_enabled no; }
run_ended() { site_box_enabled yes; }
lines() { [ -f "$work/kavix/data/$1.txt" ] && wc -l <"$work/kavix/data/$1.txt" || echo 0; }

mkdir -p "$work/kavix/data"
printf 'ab.test\r\n' >"$work/kavix/website.txt"
: >"$out/requests.log.closed"

# 1. Services failing in every way, at 100 % and at 200 %.
check_failing_run() {  # check_failing_run <picture>
  echo failing >"$out/mode"
  type_site ab.test
  xdotool key Return
  wait_for 10 run_started
  wait_for 30 run_ended
  sleep 0.5  # the last repaint reaches the screen before the picture
  import -window root "$out/$1.png"
  read_window now
  # (col, row): reason; every other result cell is a real answer.
  expect "failed cells carry their reason, real answers none" '
all((cells[(c, r)]["name"] == "0") and cells[(c, r)]["description"] == reason for (c, r), reason in {
    (1, 1): "HTTP 404",
    (1, 2): "被拦截：搜索引擎要求人机验证",
    (1, 3): "页面中没有找到计数（可能为 0，也可能页面已改版）",
    (2, 3): "页面中没有找到计数（可能为 0，也可能页面已改版）",
    (1, 5): "无法连接 www.soso.com",
    (2, 5): "无法连接 www.soso.com",
    (2, 6): "HTTP 500"}.items())
and all(cells[(c, r)]["description"] == "" and cells[(c, r)]["name"] not in ("", "0")
        for (c, r) in [(2, 1), (2, 2), (1, 4), (2, 4), (1, 6), (1, 7), (2, 7)])'
  expect "the PageRank picture carries its time-out" 'control("PageRank", "image")["description"] == "请求超时（1000 毫秒）"'
  expect "the Sogou gauge and the Alexa rank are real answers" \
    'control("SogouRank", "progress bar")["description"] == "" and control("AlexaRank 35,821")["description"] == ""'
  expect "the ChinaRank carries its reason" 'control("ChinaRank 0")["description"] != ""'
  # The keyboard focus on the grid, reached by Shift+Tab from the site box.
  click 60 55
  xdotool key shift+Tab
  sleep 0.3
  import -window root "$out/$1-grid-focus.png"
}
start_program 1
check_failing_run failing-100
[ "$(lines ab.test)" -eq 1 ] || { echo "FAIL: one record line expected"; exit 1; }
line=$(iconv -f GBK -t UTF-8 "$work/kavix/data/ab.test.txt")
echo "record line: $line"
case "$line" in
  '0/456,0/321,0/0,约1357/97,0/0,5000/0,9753/86,0,72,35,821,0,'?*$'\r') echo "ok: the record line keeps 0 for each failure" ;;
  *) echo "FAIL: record line"; exit 1 ;;
esac

# 2. Stop while a fetch waits for an answer that never comes: Escape, then the button.
echo silent >"$out/mode"
closed_count() { [ -f "$out/requests.log.closed" ] && wc -l <"$out/requests.log.closed" || echo 0; }
for how in escape button; do
  type_site ab.test
  before=$(closed_count)
  asked=$(grep -c '^GET ' "$out/requests.log")
  xdotool key Return
  wait_for 10 test "$(grep -c '^GET ' "$out/requests.log")" -gt "$asked"  # a fetch is waiting now
  sleep 0.3
  start=$(($(date +%s%N) / 1000000))
  if [ $how = escape ]; then xdotool key Escape; else click 161 57; fi
  # The scripted service notes when the program drops the waiting connection.
  wait_for 5 test "$(closed_count)" -gt "$before"
  ms=$(( $(tail -n 1 "$out/requests.log.closed") - start ))
  wait_for 5 run_ended
  total=$(( $(date +%s%N) / 1000000 - start ))
  echo "stop by $how: the waiting fetch was dropped ${ms} ms after the stop; the window read as idle after ${total} ms (at-spi polling included)"
  [ "$ms" -lt 1000 ] || { echo "FAIL: the stop took ${ms} ms"; exit 1; }
  [ "$(lines ab.test)" -eq 1 ] || { echo "FAIL: a stopped run wrote a line"; exit 1; }
  expect "the stopped run leaves the remaining cells empty" 'cells[(2, 7)]["name"] == ""'
done
import -window root "$out/stopped-100.png"

# 3. No service answering at all: no record line, and the window says so.
kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true
note_shows() { read_window now && grep -q '全部查询失败，未保存记录' "$out/now.json"; }
type_site ab.test
xdotool key Return
wait_for 30 note_shows
sleep 0.5
import -window root "$out/all-failed-100.png"
[ "$(lines ab.test)" -eq 1 ] || { echo "FAIL: a run in which all failed wrote a line"; exit 1; }
expect "the note under the ranks says nothing was saved" 'control("查询提示")["name"] == "查询提示 全部查询失败，未保存记录"'

# 4. "AB.TEST" typed beside the listed "ab.test", then the button clicked.
python3 "$here/engines.py" 80 "$out/requests.log" & pids[0]=$!
wait_for 10 engines_listen
echo normal >"$out/mode"
: >"$out/requests.log"
asked_all() { [ "$(grep -c '^GET ' "$out/requests.log")" -ge 16 ]; }  # Soso refuses
type_site AB.TEST
import -window root "$out/typed-AB.TEST.png"
click 161 57
wait_for 30 asked_all
wait_for 30 run_ended
grep -q '^GET /s?wd=site:AB.TEST ' "$out/requests.log" || { echo "FAIL: AB.TEST not queried as typed"; exit 1; }
[ "$(lines ab.test)" -eq 1 ] && [ ! -e "$work/kavix/data/AB.TEST.txt" ] || { echo "FAIL: AB.TEST recorded"; exit 1; }
expect "the site box keeps AB.TEST" 'any(c.get("text") == "AB.TEST" for c in w["controls"])'
stop_program

# 5. The same failing services at 200 %.
start_program 2
check_failing_run failing-200
stop_program
echo "PASS"
