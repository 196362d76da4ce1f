#!/usr/bin/env bash
# One fuzz target's line of scripts/fuzz.sh's report, read from its libFuzzer log, and its
# verdict: fails when the fuzzer failed or kept a crash, leak, time-out or memory-overrun
# input. A slow-unit-* input (one run slower than -report_slow_units) is only slow: it is
# named, not counted as a failure.
#
#   scripts/fuzz-summary.sh <target> <seconds> <fuzzer's exit status> <log>
set -uo pipefail
name=$1 seconds=$2 rc=$3 log=$4

runs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{ print $2 }' | tail -n 1)
crashes=0 timeouts=0 overruns=0 slow=0
while read -r unit; do
    case "$(basename "$unit")" in
        slow-unit-*) slow=$((slow + 1)) ;;
        timeout-*) timeouts=$((timeouts + 1)) ;;
        oom-*) overruns=$((overruns + 1)) ;;
        *) crashes=$((crashes + 1)) ;;  # crash-, leak-, and whatever else stopped the fuzzer
    esac
done < <(grep -oE 'Test unit written to [^ ]+' "$log" | awk '{ print $5 }')

line="fuzz $name: ${runs:-?} runs in ${seconds} s, $crashes crash(es)"
[ $timeouts -eq 0 ] || line+=", $timeouts time-out(s)"
[ $overruns -eq 0 ] || line+=", $overruns memory overrun(s)"
[ $slow -eq 0 ] || line+=" ($slow slow input(s) kept, not failures)"
echo "$line"
if [ "$rc" -ne 0 ] || [ $((crashes + timeouts + overruns)) -ne 0 ]; then
    grep -E 'property does not hold|ERROR: |SUMMARY: |Test unit written to' "$log" | grep -v 'slow-unit-' | sed 's/^/    /'
    exit 1
fi
exit 0
