#!/usr/bin/env bash
# Runs `marovia query` as a user would on a server: no display in the environment, in a
# private network namespace whose /etc/hosts sends every service's host name to loopback,
# where tests/e2e/engines.py answers. Checks the JSON with a JSON parser, the CSV with the
# history export's strict reader, each exit status, and that --record writes a record line
# for a listed site only. Needs root (unshare).
#
#   tests/e2e/run-cli-query.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

source "$here/common.sh"
mkdir -p "$work/kavix/data"
printf 'ab.test\r\n' >"$work/kavix/website.txt"
services="www.baidu.com www.google.com.hk sitemap.cn.yahoo.com www.sogou.com www.soso.com \
www.youdao.com cn.bing.com data.alexa.com www.chinarank.org.cn whois.hichina.com www.marovia.example"

# send_away <names>: those services go to 127.0.0.2, where nothing listens.
send_away() {
  local file names=$services
  file=$(mktemp)
  for name in $1; do names=$(echo " $names " | sed "s/ $name / /"); done
  { echo "127.0.0.1 localhost $names"; [ -z "$1" ] || echo "127.0.0.2 $1"; } >"$file"
  mount --bind "$file" /etc/hosts
}

status=0
query() {  # query <name> <arguments...>: stdout to $out/<name>.out, stderr to .err, status in $status
  local name=$1; shift
  status=0
  (cd / && exec env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$work/marovia" query "$@") \
    >"$out/$name.out" 2>"$out/$name.err" || status=$?
  echo "query $* -> $status"
}
expect_status() {  # expect_status <name> <status> <stderr lines>
  [ "$status" -eq "$2" ] || { echo "FAIL: $1 ended with $status, not $2"; cat "$out/$1.err"; exit 1; }
  [ "$(wc -l <"$out/$1.err")" -eq "$3" ] || { echo "FAIL: $1 wrote other than $3 lines to stderr"; cat "$out/$1.err"; exit 1; }
}
check_json() {  # check_json <name> <objects> <failed values per object>
  python3 - "$out/$1.out" "$2" "$3" <<'PY' || { echo "FAIL: $1's JSON"; cat "$out/$1.out"; exit 1; }
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
assert lines[-1] == "", "every object ends its line"
objects = [json.loads(line) for line in lines[:-1]]
assert len(objects) == int(sys.argv[2]), objects
names = [e + k for e in ["百度", "谷歌", "雅虎", "搜狗", "搜搜", "有道", "必应"] for k in ["收录", "反链"]]
names += ["PageRank", "SogouRank", "AlexaRank", "ChinaRank"]
for o in objects:
    assert sorted(o["values"]) == sorted(names), o
    failed = [n for n in names if o["values"][n] is None]
    assert sorted(failed) == sorted(o["reasons"]), o
    assert all(o["reasons"][n] for n in failed), o
    assert len(failed) == int(sys.argv[3]), o
PY
}

send_away ""
query answered ab.test --json
expect_status answered 0 0
check_json answered 1 0
python3 -c '
import json, sys
values = json.loads(open(sys.argv[1], encoding="utf-8").readline())["values"]
assert values["百度收录"] == 1230 and values["搜狗收录"] == 1357 and values["AlexaRank"] == 35821, values
' "$out/answered.out" || { echo "FAIL: values differ"; exit 1; }
[ ! -e "$work/kavix/data/ab.test.txt" ] || { echo "FAIL: written without --record"; exit 1; }

# The export's strict reader takes the CSV.
query csv ab.test --csv
expect_status csv 0 0
python3 - "$out/csv.out" "$here" <<'PY' || { echo "FAIL: the CSV"; exit 1; }
import csv, io, sys
sys.path.insert(0, sys.argv[2])
import history
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf")
rows = list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline=""), strict=True))
assert rows[0] == history.header(), rows[0]
assert len(rows) == 2 and rows[1][2] == "1230" and rows[1][18] == "35821", rows
PY

query record ab.test cd.test --record
expect_status record 0 0
check_json record 2 0
[ "$(wc -l <"$work/kavix/data/ab.test.txt")" -eq 1 ] || { echo "FAIL: one record line for the listed site"; exit 1; }
[ ! -e "$work/kavix/data/cd.test.txt" ] || { echo "FAIL: an unlisted site was recorded"; exit 1; }

send_away "www.soso.com"
query some ab.test --json
expect_status some 1 1
check_json some 1 2

send_away "$services"
query none ab.test cd.test --json
expect_status none 2 2
check_json none 2 18

query invalid "not a domain"
expect_status invalid 2 1
[ ! -s "$out/invalid.out" ] || { echo "FAIL: output for an invalid site"; exit 1; }

query usage
expect_status usage 64 1
echo "PASS"
