#!/usr/bin/env bash
# scripts/fuzz.sh's verdict on a target, read from libFuzzer logs of each ending: a slow
# input is named but is no failure; a crash, leak, time-out or memory overrun is one.
#
#   tests/desktop/check-fuzz-summary.sh <source folder> <work folder>
set -uo pipefail
summary=$(realpath "$1")/scripts/fuzz-summary.sh
work=$(realpath -m "$2")
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# written <artifact file name>: libFuzzer's lines where it keeps an input
written() {
    printf "artifact_prefix='build-fuzz/crashes/t/'; Test unit written to build-fuzz/crashes/t/%s\nBase64: QUJD\n" "$1"
}
slow() { printf 'Slowest unit: 12 s:\n'; written slow-unit-5f1a0c; }
crash() {
    printf '==41== ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020\nSUMMARY: AddressSanitizer: heap-buffer-overflow\n'
    written crash-9b2e77
}
timeout() { printf '==41== ERROR: libFuzzer: timeout after 10 seconds\nSUMMARY: libFuzzer: timeout\n'; written timeout-3c4d11; }
oom() { printf '==41== ERROR: libFuzzer: out-of-memory (used: 2100Mb; exceeds: 2048Mb)\nSUMMARY: libFuzzer: out-of-memory\n'; written oom-77aa01; }
stats() { printf 'stat::number_of_executed_units: 4242\nstat::peak_rss_mb: 61\n'; }

# case <log parts> | <fuzzer's exit status> | <verdict: pass|fail> | <report line>
cases=(
    "stats|0|pass|fuzz t: 4242 runs in 20 s, 0 crash(es)"
    "slow stats|0|pass|fuzz t: 4242 runs in 20 s, 0 crash(es) (1 slow input(s) kept, not failures)"
    "slow slow stats|0|pass|fuzz t: 4242 runs in 20 s, 0 crash(es) (2 slow input(s) kept, not failures)"
    "crash stats|1|fail|fuzz t: 4242 runs in 20 s, 1 crash(es)"
    "slow crash stats|1|fail|fuzz t: 4242 runs in 20 s, 1 crash(es) (1 slow input(s) kept, not failures)"
    "timeout stats|70|fail|fuzz t: 4242 runs in 20 s, 0 crash(es), 1 time-out(s)"
    "oom stats|1|fail|fuzz t: 4242 runs in 20 s, 0 crash(es), 1 memory overrun(s)"
    "|1|fail|fuzz t: ? runs in 20 s, 0 crash(es)"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r parts rc verdict want <<<"$entry"
    log=$work/fuzz.log
    : >"$log"
    for part in $parts; do "$part" >>"$log"; done
    bash "$summary" t 20 "$rc" "$log" >"$work/out" 2>&1
    status=$?
    got=$(head -n 1 "$work/out")
    [ "$got" = "$want" ] || fail "[$parts, exit $rc] reported '$got', not '$want'"
    if [ "$verdict" = pass ] && [ $status -ne 0 ]; then fail "[$parts, exit $rc] counted as a failure"; fi
    if [ "$verdict" = fail ] && [ $status -eq 0 ]; then fail "[$parts, exit $rc] not counted as a failure"; fi
    if [ "$verdict" = fail ] && grep -q 'slow-unit' "$work/out"; then fail "[$parts, exit $rc] shows the slow input among the failures"; fi
done

rm -rf "$work"
[ $failures -eq 0 ] || exit 1
echo "PASS: slow inputs are no crashes; crashes, time-outs and memory overruns fail the run"
