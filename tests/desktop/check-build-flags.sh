#!/usr/bin/env bash
# scripts/build.sh and then scripts/test.sh (as CONTRIBUTING has it) configure the same
# build folder with the same flags, so the second builds nothing anew. cmake, ctest and the
# set-up, format and fuzz scripts are stand-ins that only record how they were called.
#
#   tests/desktop/check-build-flags.sh <source folder> <work folder>
set -uo pipefail
source_dir=$(realpath "$1")
work=$(realpath -m "$2")
bash=$(command -v bash)
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/build.sh" "$source_dir/scripts/test.sh" "$work/tree/scripts/"
for script in install-deps.sh check-format.sh fuzz.sh; do
    printf 'exit 0\n' >"$work/tree/scripts/$script"
done
cat >"$work/bin/cmake" <<STUB
#!$bash
if [ "\$1" = -S ]; then
    echo "\$*" >>"$work/configured"
    while [ \$# -gt 0 ]; do [ "\$1" = -B ] && mkdir -p "\$2"; shift; done
fi
exit 0
STUB
printf '#!%s\necho "100%% tests passed, 0 tests failed out of 1"\n' "$bash" >"$work/bin/ctest"
chmod +x "$work/bin/cmake" "$work/bin/ctest"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The build folder and the sorted -D flags of one configure call.
flags() { sed -n "${1}p" "$work/configured" | tr ' ' '\n' | awk '/^-B$/ { getline; print "-B " $0 } /^-D/' | sort; }

cd "$work/tree"
PATH=$work/bin:$PATH bash scripts/build.sh >"$work/out" 2>&1 || fail "build.sh failed: $(cat "$work/out")"
PATH=$work/bin:$PATH MAROVIA_FUZZ_SECONDS=0 bash scripts/test.sh >>"$work/out" 2>&1 || fail "test.sh failed: $(cat "$work/out")"
[ "$(wc -l <"$work/configured")" -eq 2 ] || fail "expected two configure calls, got: $(cat "$work/configured")"
if [ "$(flags 1)" != "$(flags 2)" ]; then
    fail "build.sh and test.sh configure differently:"
    diff <(flags 1) <(flags 2) | sed 's/^/    /'
fi
for flag in -DMAROVIA_BUILD_TESTS=ON -DMAROVIA_STRICT_WARNINGS=ON "-B build"; do
    flags 1 | grep -qxF -- "$flag" || fail "build.sh does not configure with $flag"
done

cd /
rm -rf "$work"
[ $failures -eq 0 ] || exit 1
echo "PASS: build.sh and test.sh configure ./build with the same flags"
