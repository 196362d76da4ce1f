#!/usr/bin/env bash
# Builds Marovia with its tests and runs every test; the last line is CTest's summary.
set -uo pipefail
cd "$(dirname "$0")/.."
# The build folder and flags of scripts/build.sh: with the tests and strict warnings.
bash scripts/build.sh || exit 1
# Every C++ file follows the tree's .clang-format.
bash scripts/check-format.sh || exit 1
# The fuzzers run first, each for MAROVIA_FUZZ_SECONDS (default 20; 0 skips them).
fuzz_status=0
if [ "${MAROVIA_FUZZ_SECONDS:-20}" -gt 0 ]; then
    bash scripts/fuzz.sh "${MAROVIA_FUZZ_SECONDS:-20}" || fuzz_status=1
fi
cd build
ctest --output-on-failure -j "$(nproc)" >ctest.log 2>&1
status=$?
summary_pattern='^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+'
grep -v -E "$summary_pattern" ctest.log | grep -v -E '^\s+Start +[0-9]+: ' | sed -e '/^$/N;/^\n$/D'
summary=$(grep -E "$summary_pattern" ctest.log | tail -n 1)
echo "${summary:-No tests were found}"
[ "$status" -ne 0 ] && exit "$status"
exit $fuzz_status
