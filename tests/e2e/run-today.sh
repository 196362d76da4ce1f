#!/usr/bin/env bash
# The real program with today's set chosen, against engines that answer https on 443
# with a certificate of a CA made for this run, which the system's CA store (a private
# copy, with that CA added) trusts in this namespace. Baidu, Sogou, Bing and Google are
# asked over TLS with the browser's user agent and language (Bing's redirect within its
# host followed), their counts are shown and recorded, the gone services are not asked,
# their cells read "已停止服务" without a failure mark and their record fields stay empty.
# Then Baidu sends its page count to its verification host and Sogou to its own
# verification page: those cells fail with the blocked reason and record "0". Last,
# Baidu and Bing say they found nothing: a real "0" without a failure mark.
# Needs root (unshare).
#
#   tests/e2e/run-today.sh <marovia executable> <output folder>
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")

if [ "${MAROVIA_E2E_INSIDE:-}" = 1 ]; then
  certs=$(mktemp -d)
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Marovia e2e CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign -keyout "$certs/ca.key" -out "$certs/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=engines" \
    -keyout "$certs/server.key" -out "$certs/server.csr" 2>/dev/null
  printf '%s\n' basicConstraints=CA:FALSE keyUsage=digitalSignature extendedKeyUsage=serverAuth \
    subjectAltName=DNS:www.baidu.com,DNS:www.sogou.com,DNS:cn.bing.com,DNS:www.google.com.hk >"$certs/server.ext"
  openssl x509 -req -in "$certs/server.csr" -CA "$certs/ca.pem" -CAkey "$certs/ca.key" -CAcreateserial \
    -days 2 -extfile "$certs/server.ext" -out "$certs/server.pem" 2>/dev/null
  # Qt reads the system's CA store from /etc/ssl/certs: the bundle and the hashed names.
  store=$(mktemp -d)
  cp -a /etc/ssl/certs/. "$store/"
  cp "$certs/ca.pem" "$store/marovia-e2e-ca.pem"
  cat "$certs/ca.pem" >>"$store/ca-certificates.crt"
  hash=$(openssl x509 -hash -noout -in "$certs/ca.pem")
  n=0
  while [ -e "$store/$hash.$n" ]; do n=$((n + 1)); done
  ln -s marovia-e2e-ca.pem "$store/$hash.$n"
  mount --bind "$store" /etc/ssl/certs
  engines_tls="443 $certs"
fi
source "$here/common.sh"

start_accessibility_bus
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Marovia" "$work/kavix/data"
printf '[General]\nset=today\n' >"$XDG_CONFIG_HOME/Marovia/sources.ini"
printf 'ab.test\r\n' >"$work/kavix/website.txt"
: >"$out/requests.log.https"

main_window() { xdotool search --onlyvisible --name '^Marovia$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
lines() { [ -f "$work/kavix/data/$1.txt" ] && wc -l <"$work/kavix/data/$1.txt" || echo 0; }
has_lines() { [ "$(lines ab.test)" -ge "$1" ]; }
query() {  # query <record lines after it>: types ab.test, presses Enter, waits for the line
  xdotool windowfocus --sync "$win"
  xdotool mousemove --window "$win" 60 55 click 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "ab.test"
  xdotool key Return
  wait_for 60 has_lines "$1"
  wait_for 10 read_window now
}
record_line() { iconv -f GBK -t UTF-8 "$work/kavix/data/ab.test.txt" | sed -n "$1p"; }

(cd / && exec "$work/marovia") & app=$!; pids+=($app)
wait_for 10 has_main_window
win=$(main_window)
wait_for 10 read_window start

# 1. Today's set against engines that answer.
query 1
sleep 0.5  # the last repaint reaches the screen before the picture
import -window "$win" "$out/mainFrm-today.png"

# Only the four live engines are asked, each over TLS, with the browser's headers.
ua='User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/143.0.0.0 Safari/537.36'
for request in 'www.baidu.com /s?wd=site:ab.test' 'www.baidu.com /s?wd=domain:ab.test' \
  'www.google.com.hk /search?hl=zh-CN&q=site:ab.test' 'www.google.com.hk /search?hl=zh-CN&q=link:ab.test' \
  'www.sogou.com /web?query=site:ab.test' 'www.sogou.com /web?query=link:ab.test' \
  'cn.bing.com /search?q=site:ab.test' 'cn.bing.com /search?q=link:ab.test' \
  'cn.bing.com /search?q=link:ab.test&form=QBRE'; do
  host=${request% *} target=${request#* }
  /usr/bin/python3 -c '
import sys
entries = open(sys.argv[1], encoding="utf-8").read().split("\n\n")
wanted = ["GET " + sys.argv[3] + " HTTP/1.1", "Host: " + sys.argv[2], sys.argv[4], "Accept-Language: zh-CN,zh;q=0.9"]
sys.exit(0 if sum(all(w in e.split("\n") for w in wanted) for e in entries) == 1 else 1)' \
    "$out/requests.log.https" "$host" "$target" "$ua" || { echo "FAIL: $host $target asked once over https with the browser's headers"; exit 1; }
done
echo "ok: Baidu, Google, Sogou and Bing asked once each over https with the browser's user agent and language"
echo "ok: Bing's redirect within its host followed with the same headers"
[ "$(grep -c '^GET ' "$out/requests.log.https")" -eq 9 ] || { echo "FAIL: nine requests over https expected"; exit 1; }
if grep -E '^Host: (sitemap.cn.yahoo.com|www.soso.com|www.youdao.com|data.alexa.com|www.chinarank.org.cn)$' \
  "$out/requests.log" || grep -q '^GET /pr/' "$out/requests.log"; then
  echo "FAIL: a retired service was asked"; exit 1
fi
plain=$(($(grep -c '^GET ' "$out/requests.log") - $(grep -c '^GET ' "$out/requests.log.https")))
[ "$plain" -eq "$(grep -c '^GET /ip/data/' "$out/requests.log")" ] \
  || { echo "FAIL: a plain-HTTP request other than the own-address service"; exit 1; }
echo "ok: no retired service asked, nothing else over plain HTTP"

expect "the live engines' counts are shown without a failure mark" '
all(cells[(c, r)]["name"] == value and cells[(c, r)]["description"] == "" for (c, r), value in {
    (1, 1): "1230", (2, 1): "456", (1, 2): "7890", (2, 2): "321",
    (1, 4): "1357", (2, 4): "97", (1, 7): "9753", (2, 7): "86"}.items())'
expect "the retired cells read 已停止服务 without a failure mark" '
all(cells[(c, r)]["name"] == "已停止服务" and cells[(c, r)]["description"] == ""
    for (c, r) in [(1, 3), (2, 3), (1, 5), (2, 5), (1, 6), (2, 6)])'
expect "the retired rank displays read 已停止服务 without a failure mark" '
any(c["name"] == "PageRank" and c["description"] == "已停止服务" for c in w["controls"])
and control("SogouRank", "progress bar")["description"] == ""
and all(control(n + " ")["name"] == n + " 已停止服务" and control(n + " ")["description"] == ""
        for n in ("AlexaRank", "ChinaRank"))'

line=$(record_line 1)
echo "record line: $line"
expected='1230/456,7890/321,,1357/97,,,9753/86,,,,,'
case "$line" in
  "$expected"?*$'\r') echo "ok: the record line leaves the retired fields empty" ;;
  *) echo "FAIL: record line differs from $expected<time>"; exit 1 ;;
esac

# 2. Baidu's page count redirected to its verification host.
echo verification >"$out/mode"
query 2
grep -q '^Host: wappass.baidu.com$' "$out/requests.log" && { echo "FAIL: the verification host was asked"; exit 1; }
grep -q '^GET /antispider/?from=' "$out/requests.log.https" || { echo "FAIL: Sogou's redirect within its host not followed"; exit 1; }
expect "the redirected Baidu and Sogou cells fail as blocked, the others are answered" '
all(cells[(1, r)]["name"] == "0" and cells[(1, r)]["description"] == "被拦截：搜索引擎要求人机验证" for r in (1, 4))
and all(cells[(2, r)]["name"] == v and cells[(2, r)]["description"] == "" for r, v in ((1, "456"), (4, "97")))'
line=$(record_line 2)
echo "record line: $line"
case "$line" in
  '0/456,7890/321,,0/97,,,9753/86,,,,,'?*$'\r') echo "ok: the record line keeps 0 for the blocked counts" ;;
  *) echo "FAIL: second record line"; exit 1 ;;
esac

# 3. Pages that say there are no results: a real 0, without a failure mark.
echo empty >"$out/mode"
query 3
expect "the empty Baidu and Bing cells read 0 without a failure mark" '
all(cells[cell]["name"] == "0" and cells[cell]["description"] == "" for cell in ((2, 1), (1, 7)))'
line=$(record_line 3)
echo "record line: $line"
case "$line" in
  '1230/0,7890/321,,1357/97,,,0/86,,,,,'?*$'\r') echo "ok: the record line keeps the real zeros" ;;
  *) echo "FAIL: third record line"; exit 1 ;;
esac
kill $app; wait $app 2>/dev/null || true
echo "PASS"
