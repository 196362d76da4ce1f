#!/usr/bin/env bash
# The set-up on a machine that has none of the packages: what it installs (through sudo
# when not root), and what it says when it cannot install (not root and no sudo). dpkg-query,
# id, sudo and apt-get are stand-ins on a PATH of their own, so nothing is installed.
#
#   tests/desktop/check-install-deps.sh <source folder> <work folder>
set -uo pipefail
script=$(realpath "$1")/scripts/install-deps.sh
work=$(realpath -m "$2")
bash=$(command -v bash)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A PATH holding only grep and the stand-ins: every package is missing, the user is not root.
stand_ins() {  # stand_ins <with sudo: yes|no>
    rm -rf "$work"
    mkdir -p "$work/bin"
    ln -s "$(command -v grep)" "$work/bin/grep"
    printf '#!%s\nexit 1\n' "$bash" >"$work/bin/dpkg-query"
    printf '#!%s\necho 1000\n' "$bash" >"$work/bin/id"
    printf '#!%s\necho "$*" >>"%s/commands"\n' "$bash" "$work" >"$work/bin/env"
    if [ "$1" = yes ]; then
        printf '#!%s\necho "sudo" >>"%s/commands"\nexec "$@"\n' "$bash" "$work" >"$work/bin/sudo"
    fi
    chmod +x "$work"/bin/*
}

# check_lists <set-up option> <packages the set-up must name>...
check_lists() {
    local option=$1 rc
    shift
    for with_sudo in yes no; do
        stand_ins "$with_sudo"
        PATH=$work/bin "$bash" "$script" $option >"$work/out" 2>&1
        rc=$?
        local what="install-deps.sh${option:+ $option} (sudo there: $with_sudo)"
        if [ "$with_sudo" = yes ]; then
            [ $rc -eq 0 ] || fail "$what: exit status $rc"
            grep -q '^sudo$' "$work/commands" 2>/dev/null || fail "$what: sudo was not used"
            grep -q 'apt-get install' "$work/commands" 2>/dev/null || fail "$what: apt-get install was not run"
            said=$work/commands
        else
            [ $rc -ne 0 ] || fail "$what: exit status 0 though nothing was installed"
            [ ! -e "$work/commands" ] || fail "$what: it ran $(cat "$work/commands")"
            grep -q 'command not found' "$work/out" && fail "$what: '$(grep 'command not found' "$work/out")'"
            grep -q 'apt-get install' "$work/out" || fail "$what: the apt-get command is not shown"
            said=$work/out
        fi
        for package in "$@"; do
            grep -qE "(^| )$package( |$)" "$said" || fail "$what: the package $package is not named"
        done
        if [ $failures -ne 0 ]; then sed 's/^/    /' "$work/out"; return; fi
    done
}

check_lists "" cmake qt6-base-dev ca-certificates
check_lists --test cmake ca-certificates libgtest-dev file git clang-format dpkg-dev

rm -rf "$work"
[ $failures -eq 0 ] || exit 1
echo "PASS: the set-up installs both lists through sudo, and without sudo names what to install"
