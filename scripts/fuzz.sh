#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in ./build-fuzz and runs every target at
# once for the given number of seconds (default 60), each from its seeds in
# fuzz/corpus/<target>/. Inputs found on the way gather in build-fuzz/corpus/<target>/,
# crashes, leaks, time-outs and memory overruns in build-fuzz/crashes/<target>/ (the run
# then fails), inputs that were only slow in build-fuzz/slow/<target>/.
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
    # Slow inputs are written beside the crashes; they are kept apart, since they are none.
    mkdir -p "$build/slow/$name"
    find "$build/crashes/$name" -maxdepth 1 -name 'slow-unit-*' -exec mv -t "$build/slow/$name" {} +
    bash scripts/fuzz-summary.sh "$name" "$seconds" "$rc" "$build/fuzz-logs/$name.log" || status=1
done
exit $status
