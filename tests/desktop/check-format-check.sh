#!/usr/bin/env bash
# The format check must be able to fail: in a copy of the tree without .git (as an
# unpacked source archive is), a misformatted file fails it, a build folder's file is left
# out, and a check that cannot run (no formatter, no .clang-format, no C++ file) fails too.
#
#   tests/desktop/check-format-check.sh <source folder> <work folder>
set -uo pipefail
source_dir=$(realpath "$1")
work=$(realpath -m "$2")
if ! command -v clang-format >/dev/null; then
    echo "SKIP: clang-format is missing (package clang-format)"
    exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A fresh copy holding only the check and the style; install-deps.sh is left out, so a
# missing formatter is never installed from here.
fresh_copy() {
    rm -rf "$work"
    mkdir -p "$work/scripts" "$work/src" "$work/build-x"
    cp "$source_dir/scripts/check-format.sh" "$work/scripts/"
    cp "$source_dir/.clang-format" "$work/"
    printf 'int   twice( int x ){return x*2;}\n' >"$work/misformatted.in"
    clang-format --style=file "$work/misformatted.in" >"$work/src/good.cpp"
    # Generated sources in a build folder are not the tree's.
    cp "$work/misformatted.in" "$work/build-x/generated.cpp"
}

# expect <pass|fail> <what> <pattern the output must hold> [VAR=value...]
expect() {
    local want=$1 what=$2 pattern=$3 rc before=$failures
    shift 3
    env "$@" bash "$work/scripts/check-format.sh" >"$work.out" 2>&1
    rc=$?
    if [ "$want" = pass ] && [ $rc -ne 0 ]; then
        fail "$what: the check failed"
    elif [ "$want" = fail ] && [ $rc -eq 0 ]; then
        fail "$what: the check passed"
    fi
    grep -qE "$pattern" "$work.out" || fail "$what: the output holds no '$pattern'"
    if [ $failures -ne "$before" ]; then sed 's/^/    /' "$work.out"; fi
}

fresh_copy
expect pass "a formatted tree" 'formatted'
grep -q 'generated.cpp' "$work.out" && fail "a build folder's file was checked"

cp "$work/misformatted.in" "$work/src/bad.cpp"
expect fail "a misformatted file" 'src/bad\.cpp'

fresh_copy
rm "$work/src/good.cpp"
expect fail "no C++ file" 'no C\+\+ file'

fresh_copy
rm "$work/.clang-format"
expect fail "no .clang-format" 'no \.clang-format'

fresh_copy
expect fail "no formatter" 'missing' CLANG_FORMAT="$work/no-such-clang-format"

rm -rf "$work" "$work.out"
[ $failures -eq 0 ] || exit 1
echo "PASS: the format check fails on a misformatted file and when it cannot run"
