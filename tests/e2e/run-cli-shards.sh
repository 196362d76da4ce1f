#!/usr/bin/env bash
# Many machines sharing one sites list, as README's "many machines" section sets them up:
# four jobs, each `marovia batch --shard K/4 --json`, started together without a display
# against tests/e2e/engines.py in a private network namespace. Their JSON lines are gathered
# into one file as a job system gathers its jobs' output. Checks from the engines' log that
# every listed site was asked exactly once in all, and that the gathered lines name each
# site once. Needs root (unshare).
#
#   tests/e2e/run-cli-shards.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

source "$here/common.sh"
mkdir -p "$work/kavix/data"
sites=$(seq -f 's%g.test' 1 12)
printf '%s\r\n' $sites >"$work/kavix/website.txt"
: >"$out/requests.log"

jobs=()
for k in 1 2 3 4; do
  (cd / && exec env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$work/marovia" batch --shard "$k/4" --json) \
    >"$out/shard-$k.jsonl" 2>"$out/shard-$k.err" &
  jobs+=($!)
done
for k in 1 2 3 4; do
  status=0
  wait "${jobs[$((k - 1))]}" || status=$?
  echo "shard $k/4 -> $status, $(wc -l <"$out/shard-$k.jsonl") sites"
  [ "$status" -eq 0 ] || { echo "FAIL: shard $k ended with $status"; cat "$out/shard-$k.err"; exit 1; }
done
cat "$out"/shard-?.jsonl >"$out/all.jsonl"

for site in $sites; do
  asked=$(grep -c "^GET /s?wd=site:$site HTTP/1.1\$" "$out/requests.log" || true)
  [ "$asked" -eq 1 ] || { echo "FAIL: $site was asked $asked times"; exit 1; }
  [ "$(wc -l <"$work/kavix/data/$site.txt")" -eq 1 ] || { echo "FAIL: $site has no one record line"; exit 1; }
done
total=$(grep -c '^GET ' "$out/requests.log")
[ "$total" -eq $((12 * 18)) ] || { echo "FAIL: $total requests, not $((12 * 18))"; exit 1; }

python3 - "$out/all.jsonl" $sites <<'PY' || { echo "FAIL: the gathered JSON lines"; exit 1; }
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
assert lines[-1] == "", "every object ends its line"
objects = [json.loads(line) for line in lines[:-1]]
assert sorted(o["site"] for o in objects) == sorted(sys.argv[2:]), [o["site"] for o in objects]
for o in objects:
    assert o["values"]["百度收录"] == 1230 and o["reasons"] == {} and o["moves"] == [], o
PY
echo "PASS"
