#!/usr/bin/env bash
# The real program against services that misbehave, in a private network namespace:
# the own-address service never answers (the main window still shows within 6 s),
# Alexa answers plain HTTP with a redirect to https and serves its rank over TLS
# (the test CA stands in the system's CA store), and Youdao's back-link page trickles
# one byte every half second (the fetch ends at its deadline; the record line is whole).
# ChinaRank's name gives a dead address first, then the live one: the fetch goes on to
# the second (a loopback address cannot be made to drop packets here, so the dead one
# is a neighbour on a veth pair of this namespace that swallows them).
# Needs root (unshare).
#
#   tests/e2e/run-network.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
certs=$(realpath "$here/../support/certs")
export MAROVIA_E2E_FAULTS=1
engines_tls="443 $certs"

if [ "${MAROVIA_E2E_INSIDE:-}" = 1 ]; then
  # The system's CA store, as Qt reads it, holds only the test CA in this namespace.
  store=$(mktemp -d)
  cp "$certs/ca.pem" "$store/ca-certificates.crt"
  cp "$certs/ca.pem" "$store/$(openssl x509 -hash -noout -in "$certs/ca.pem").0"
  mount --bind "$store" /etc/ssl/certs

  ip link add dead0 type veth peer name dead1
  ip link set dead0 up
  ip link set dead1 up
  ip addr add 10.9.0.1/24 dev dead0
  mac=$(ip -o link show dead1 | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p')
  ip neigh add 10.9.0.2 lladdr "$mac" dev dead0 nud permanent
  extra_hosts=$'10.9.0.2 www.chinarank.org.cn\n'
  # The dead address sorts first.
  gai=$(mktemp)
  printf 'precedence ::ffff:10.9.0.0/120 100\nprecedence ::ffff:127.0.0.0/104 5\n' >"$gai"
  mount --bind "$gai" /etc/gai.conf
fi
source "$here/common.sh"
main_window() { xdotool search --onlyvisible --name '^Marovia$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }

printf 'ab.test\r\n' >"$work/kavix/website.txt" 2>/dev/null || { mkdir -p "$work/kavix/data"; printf 'ab.test\r\n' >"$work/kavix/website.txt"; }
started=$(date +%s%N)
(cd / && exec "$work/marovia") & app=$!; pids+=($app)
wait_for 10 has_main_window
shown=$(( ($(date +%s%N) - started) / 1000000 ))
echo "main window shown after ${shown} ms with the own-address service silent"
[ "$shown" -le 6000 ] || { echo "FAIL: the main window took longer than 6 s"; exit 1; }

win=$(main_window)
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 60 45 click 1
xdotool type --delay 20 "ab.test"
xdotool key Return
asked=$SECONDS
wait_for 140 test -s "$work/kavix/data/ab.test.txt"
echo "query run took $((SECONDS - asked)) s"
import -window root "$out/main-window-network.png"
kill $app; wait $app 2>/dev/null || true

grep -q '^GET /data/+pK738xr5291vZ?cli=10&dat=s&ver=7.0&url=ab.test HTTP/1.1$' "$out/requests.log" \
  || { echo "FAIL: no Alexa request"; exit 1; }
[ "$(grep -c '^Host: data.alexa.com$' "$out/requests.log")" -eq 2 ] || { echo "FAIL: the redirect to https was not followed"; exit 1; }
line=$(iconv -f GBK -t UTF-8 "$work/kavix/data/ab.test.txt")
echo "record line: $line"
expected='1230/456,7890/321,2468/2468,约1357/97,8642/13,5000/0,9753/86,4,72,35,821,12345,'
case "$line" in
  "$expected"?*$'\r') ;;
  *) echo "FAIL: record line differs from $expected<time>"; exit 1 ;;
esac
echo "PASS"
