#!/usr/bin/env bash
# "查询全部站点" from the tray menu of the real program, under Xvfb with a system tray,
# against tests/e2e/engines.py in a private network namespace. A sites list of five
# sites and one entry that is no domain, record files with earlier lines for four of
# them: two of those moved against today's answers, two did not. Checks that each
# valid site gets one whole line, in list order, that progress shows, and that the
# summary names exactly the two sites that moved. Needs root (unshare).
#
#   tests/e2e/run-batch.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

source "$here/common.sh"
# A session bus with the accessibility bus, so the summary can be read as a screen reader does.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_CONFIG_HOME=$(mktemp -d)
dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >/dev/null 2>&1 & pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >/dev/null 2>&1 & pids+=($!)
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 & pids+=($!)
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
lines_of() { [ -f "$work/kavix/data/$1.txt" ] && wc -l <"$work/kavix/data/$1.txt" || echo 0; }
screen_text() { /usr/bin/python3 "$here/a11ytext.py" marovia 2>/dev/null; }
summary_shown() { screen_text | grep -q '^已查询 5 个站点'; }

mkdir -p "$work/kavix/data"
printf 's1.test\r\nbad entry\r\ns2.test\r\ns3.test\r\ns4.test\r\ns5.test\r\n' >"$work/kavix/website.txt"
earlier() {  # earlier <site> <Baidu page count> <Alexa rank>: one line as yesterday's run left it
  printf '%s/456,7890/321,2468/2468,约1357/97,8642/13,5000/64,9753/86,4,72,%s,12345,2026/12/20 8:00:00\r\n' \
    "$2" "$3" | iconv -f UTF-8 -t GBK >"$work/kavix/data/$1.txt"
}
earlier s1.test 1230 35,821  # the same as today's answers
earlier s2.test 1000 35,821  # Baidu up by 23 %: moved
earlier s4.test 1230 29,000  # Alexa rank down by 19 %... of today's, up 23.5 % of the earlier: moved
earlier s5.test 1100 33,000  # both by less than a fifth: not moved

(cd / && exec "$work/marovia") & pids+=($!)
wait_for 10 has_window Marovia
main=$(window_named Marovia)
sleep 1  # the icon docks into the tray
: >"$out/requests.log"

# The tray menu, from the icon at the screen's top right: 打开工具, 查询全部站点, ...
xdotool mousemove 1908 12 click 3
sleep 0.5
import -window root "$out/tray-menu.png"
xdotool mousemove 1850 44 click 1  # 查询全部站点, the second item

# Progress in the caption bar while the polite pause holds the batch after a site.
second_done() { [ "$(lines_of s2.test)" -eq 2 ]; }
wait_for 30 second_done
sleep 0.3
import -window root "$out/batch-progress.png"
caption=$(screen_text | grep -E '^[0-9]+/5 s[0-9]\.test$' | head -n 1 || true)
echo "caption during the batch: ${caption:-<none>}"
[ -n "$caption" ] || { echo "FAIL: no progress in the caption"; exit 1; }

wait_for 90 summary_shown
sleep 0.5
import -window root "$out/batch-summary.png"
summary=$(screen_text | grep -A3 '^已查询 5 个站点' | head -n 4)
echo "summary: $summary"

# Every valid site once, in list order; one more whole line each.
order=$(grep -oE '^GET /s\?wd=site:s[0-9]\.test' "$out/requests.log" | sed 's/.*site://' | tr '\n' ' ')
[ "$order" = "s1.test s2.test s3.test s4.test s5.test " ] || { echo "FAIL: order: $order"; exit 1; }
grep -q 'bad' "$out/requests.log" && { echo "FAIL: the invalid entry was queried"; exit 1; }
[ "$(lines_of s3.test)" -eq 1 ] || { echo "FAIL: s3.test lines"; exit 1; }
for s in s1 s2 s4 s5; do [ "$(lines_of $s.test)" -eq 2 ] || { echo "FAIL: $s.test lines"; exit 1; }; done
expected='1230/456,7890/321,2468/2468,约1357/97,8642/13,5000/64,9753/86,4,72,35,821,12345,'
for s in s1 s2 s3 s4 s5; do
  line=$(tail -n 1 "$work/kavix/data/$s.test.txt" | iconv -f GBK -t UTF-8)
  case "$line" in
    "$expected"?*$'\r') ;;
    *) echo "FAIL: $s.test line: $line"; exit 1 ;;
  esac
done
echo "$summary" | grep -qx '有变化：s2.test（百度收录），s4.test（AlexaRank）' ||
  { echo "FAIL: the summary does not name exactly s2.test and s4.test"; exit 1; }
echo "$summary" | grep -qx '不是有效的域名，已跳过：bad entry' || { echo "FAIL: the skipped entry is not named"; exit 1; }

# Clicking the message opens the history at the first site that moved.
xdotool mousemove 1760 80 click 1
wait_for 10 has_window " 查询记录"
history_shown() { screen_text >"$out/a11y-history.txt"; grep -qx "1000/456" "$out/a11y-history.txt"; }
wait_for 10 history_shown
import -window root "$out/batch-history.png"

# 定时查询…, the third item: every day at a time, kept in the user's configuration folder.
xdotool mousemove 1908 12 click 3
sleep 0.5
xdotool mousemove 1850 66 click 1
wait_for 10 has_window " 定时查询"
dialog=$(window_named " 定时查询")
[ ! -e "$XDG_CONFIG_HOME/Marovia/schedule.ini" ] || { echo "FAIL: a schedule file before any was set"; exit 1; }
xdotool mousemove --window "$dialog" 30 71 click 1
sleep 0.3
import -window root "$out/schedule-dialog.png"
xdotool mousemove --window "$dialog" 58 133 click 1
wait_for 10 test -e "$XDG_CONFIG_HOME/Marovia/schedule.ini"
echo "schedule file: $(tr '\n' ' ' <"$XDG_CONFIG_HOME/Marovia/schedule.ini")"
grep -qx 'dailyAt=08:00' "$XDG_CONFIG_HOME/Marovia/schedule.ini" || { echo "FAIL: schedule file"; exit 1; }

# The site list editor offers the batch too.
xdotool mousemove --window "$main" 16 34 click 1
wait_for 10 has_window 管理站点
sleep 0.3
import -window root "$out/editor-batch-button.png"
# The tray menu's item is read as well: the editor's button makes a second one.
editor_offers_batch() { [ "$(screen_text | grep -cx '查询全部站点')" -ge 2 ]; }
wait_for 10 editor_offers_batch
echo "PASS"
