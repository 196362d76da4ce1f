#!/usr/bin/env bash
# Drives the real program's history window as a user would, on a 1600 x 900 screen at
# 200 %: a listed site whose record file holds runs drawn at random (tests/e2e/history.py),
# shown on the table tab and on the trend chart tab, then exported through the save
# dialog; the CSV file is read back by a strict CSV parser. The window must lie wholly on
# the screen. Keeps a screenshot of each step. Needs root (unshare).
#
#   tests/e2e/run-history.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

export E2E_SCREEN=1600x900
source "$here/common.sh"
export QT_SCALE_FACTOR=2
cp "$(dirname "$exe")"/marovia_trendchart.* "$work/"
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
shot() { sleep 0.5; import -window root "$out/$1.png"; }
# Clicks at a point of a window given in its logical pixels.
click_at() { xdotool mousemove --window "$1" $((2 * $2)) $((2 * $3)) click 1; }

rm -f "$out/ab.test-history.csv"
mkdir -p "$work/kavix/data"
printf 'ab.test\r\n' >"$work/kavix/website.txt"
python3 "$here/history.py" make "$work/kavix/data/ab.test.txt" "$out/expected.json"

(cd / && exec "$work/marovia") & app=$!; pids+=($app)
charts_loaded() { grep -q libQt6Charts "/proc/$app/maps"; }
wait_for 10 has_window Marovia
main=$(window_named Marovia)
xdotool windowfocus --sync "$main"
click_at "$main" 34 34
wait_for 10 has_window " 查询记录"
history=$(window_named " 查询记录")

eval "$(xdotool getwindowgeometry --shell "$history")"
echo "history window at $X,$Y size ${WIDTH}x${HEIGHT} on a 1600x900 screen"
if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1600 ] || [ $((Y + HEIGHT)) -gt 900 ]; then
  shot off-screen
  echo "FAIL: the history window does not lie wholly on the screen"
  exit 1
fi

# The table: the newest run in row 1.
click_at "$history" 40 40
shot history-table
# Scrolled sideways by the bar's right arrow, the row numbers stay in place.
for _ in $(seq 8); do click_at "$history" 704 $((HEIGHT / 2 - 28)); done
shot history-table-scrolled
# The trend chart: its tab stands beside the table's, right of the list. Qt Charts is
# loaded only then.
charts_loaded && { echo "FAIL: Qt Charts was loaded before the chart was shown"; exit 1; }
click_at "$history" 254 45
wait_for 10 charts_loaded
shot history-chart
colours=$(convert "$out/history-chart.png" -crop "$((2 * 530))x$((2 * 300))+$((X + 2 * 180))+$((Y + 2 * 100))" \
  -format %k info:)
[ "$colours" -gt 50 ] || { echo "FAIL: the chart tab shows no chart ($colours colours)"; exit 1; }

# The export: the save dialog proposes <site>-历史.csv; a path is typed over it.
click_at "$history" 559 44
wait_for 10 has_window "导出 CSV"
dialog=$(window_named "导出 CSV")
xdotool windowfocus --sync "$dialog"
shot export-dialog
xdotool key ctrl+a
xdotool type --delay 20 "$out/ab.test-history.csv"
xdotool key Return
wait_for 10 test -s "$out/ab.test-history.csv"
python3 "$here/history.py" check "$out/ab.test-history.csv" "$out/expected.json"
echo "PASS"
