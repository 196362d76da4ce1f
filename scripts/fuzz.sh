#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in ./build-fuzz and runs every target at
# once for the given number of seconds (default 60), each from its seeds in
# fuzz/corpus/<target>/. Inputs found on the way gather in build-fuzz/corpus/<target>/,
# crashes in build-fuzz/crashes/<target>/; the run fails when any target crashed.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

bash scripts/install-deps.sh --test || exit 1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DMAROVIA_BUILD_FUZZERS=ON -DMAROVIA_BUILD_TESTS=OFF >/dev/null || exit 1
cmake --build "$build" --target fuzzers >"$build/fuzz-build.log" 2>&1 || { cat "$build/fuzz-build.log"; exit 1; }

export UBSAN_OPTIONS=print_stacktrace=1
targets=()
for source in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
pids=()
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    mkdir -p "$build/corpus/$name" "$build/crashes/$name" "$build/fuzz-logs"
    dict=()
    [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$build/crashes/$name/" "$build/corpus/$name" "fuzz/corpus/$name" \
        >"$build/fuzz-logs/$name.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}"
    rc=$?
    name=${targets[$i]#fuzz_}
    log="$build/fuzz-logs/$name.log"
    runs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{ print $2 }')
    # libFuzzer stops at its first crash, time-out or memory overrun and keeps that input.
    crashes=$(grep -c 'Test unit written to' "$log")
    echo "fuzz $name: ${runs:-?} runs in ${seconds} s, $crashes crash(es)"
    if [ "$rc" -ne 0 ]; then
        status=1
        grep -E 'property does not hold|ERROR: |SUMMARY: |Test unit written to' "$log" | sed 's/^/    /'
    fi
done
exit $status
