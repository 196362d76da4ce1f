#!/usr/bin/env bash
# Starts the installed program from a scratch root (see check-package.sh) as a user
# would, with a fresh home folder, and checks that it keeps its data in the per-user
# folder and writes nothing beside its executable. The program has no command line, so
# it is ended with a signal once its data folder is there. It runs in a private network
# namespace, so its start-up lookup reaches no outside host.
#
#   tests/desktop/run-installed.sh <scratch root>
set -euo pipefail
root=$(realpath "$1")
exe=$root/usr/bin/marovia
[ -x "$exe" ] || { echo "FAIL: no installed program at $exe"; exit 1; }

if [ "${MAROVIA_INSTALL_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
    exec unshare --net env MAROVIA_INSTALL_INSIDE=1 bash "$0" "$@"
  elif unshare --user --map-root-user --net true 2>/dev/null; then
    exec unshare --user --map-root-user --net env MAROVIA_INSTALL_INSIDE=1 bash "$0" "$@"
  fi
  echo "SKIP: no private network namespace can be made here"
  exit 77
fi

home=$(mktemp -d)
runtime=$(mktemp -d)
log=$runtime/program.log
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  rm -rf "$home" "$runtime"
}
trap cleanup EXIT

# start_until_made <file> [VAR=value...]: starts the program with the fresh home and the
# given environment, waits for the file, then ends it.
start_until_made() {
  local made=$1; shift
  (cd "$home" && exec env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$@" "$exe") >"$log" 2>&1 &
  app=$!
  local deadline=$((SECONDS + 30))
  until [ -f "$made" ]; do
    if ! kill -0 "$app" 2>/dev/null; then
      cat "$log"
      echo "FAIL: the program ended before it made $made"
      exit 1
    fi
    [ ! -e "$root/usr/bin/kavix" ] || { echo "FAIL: the program made its data folder beside its executable"; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "FAIL: no $made after 30 seconds"; exit 1; }
    sleep 0.1
  done
  kill -TERM "$app"
  wait "$app" 2>/dev/null || true
  app=
}

before=$(cd "$root" && find . | sort)
sites=$home/.local/share/marovia/kavix/website.txt
start_until_made "$sites"

failures=0
[ -d "$home/.local/share/marovia/kavix/data" ] || { echo "FAIL: no record folder kavix/data"; failures=1; }
[ ! -s "$sites" ] || { echo "FAIL: the first start's sites list is not empty"; failures=1; }
after=$(cd "$root" && find . | sort)
if [ "$before" != "$after" ]; then
  echo "FAIL: the program wrote into its installation:"
  diff <(echo "$before") <(echo "$after") || true
  failures=1
fi

# A data folder at the former place (under XDG_DATA_HOME here) is moved, whole, at start.
rm -rf "$home"/.local "$home"/xdg
former=$home/xdg/Marovia/Marovia/kavix
mkdir -p "$former/data"
printf 'ab.test\r\n' >"$former/website.txt"
printf '1/2,3/4\r\n' >"$former/data/ab.test.txt"
start_until_made "$home/xdg/marovia/kavix/data/ab.test.txt" XDG_DATA_HOME="$home/xdg"
[ "$(cat "$home/xdg/marovia/kavix/website.txt")" = $'ab.test\r' ] || { echo "FAIL: the sites list was not moved"; failures=1; }
[ ! -e "$home/xdg/Marovia" ] || { echo "FAIL: the former folder is still there"; failures=1; }
[ ! -e "$home/.local/share/marovia" ] || { echo "FAIL: XDG_DATA_HOME was not respected"; failures=1; }

[ $failures -eq 0 ] || exit 1
echo "PASS: the installed program keeps its data in ~/.local/share/marovia/kavix and moves the former folder there"
