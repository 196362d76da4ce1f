# Shared by the end-to-end scripts: sourced after exe, out and here are set, it
# re-runs the calling script inside a private network and mount namespace whose
# /etc/hosts sends every service's host name to loopback, then starts the scripted
# engines on port 80 and Xvfb, and copies the program into an empty folder ($work).
# Needs root (unshare); exits 77 (skipped) otherwise.

if [ "${MAROVIA_E2E_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the private network namespace needs root"
    exit 77
  fi
  exec unshare --net --mount env MAROVIA_E2E_INSIDE=1 bash "$0" "$@"
fi

mkdir -p "$out"
ip link set lo up
hosts=$(mktemp)
names="localhost www.baidu.com www.google.com.hk sitemap.cn.yahoo.com www.sogou.com www.soso.com \
www.youdao.com cn.bing.com data.alexa.com www.chinarank.org.cn whois.hichina.com www.marovia.example"
# A calling script may send names elsewhere: the lines of extra_hosts come first (the
# resolver then offers a name's every address), and the names in away_hosts leave the
# loopback line, so that only their other address is offered.
for name in ${away_hosts:-}; do names=$(echo " $names " | sed "s/ $name / /"); done
printf '%s' "${extra_hosts:-}" >"$hosts"
echo "127.0.0.1 $names" >>"$hosts"
mount --bind "$hosts" /etc/hosts

work=$(mktemp -d)
cp "$exe" "$work/marovia"
display=93
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export XDG_RUNTIME_DIR=$(mktemp -d) LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb DISPLAY=:$display
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT

: >"$out/requests.log"
rm -f "$out/version-control.txt"
: >"$out/mode"
export MAROVIA_E2E_MODE_FILE="$out/mode"
python3 "$here/engines.py" 80 "$out/requests.log" "$out/version-control.txt" ${engines_tls:-} & pids+=($!)
Xvfb "$DISPLAY" -screen 0 "${E2E_SCREEN:-1920x1080}x24" -nolisten tcp -noreset >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

wait_for() {  # wait_for <seconds> <command...>; a screenshot of the failure is kept
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: timed out waiting for: $*"
      import -window root "$out/failure.png" || true
      exit 1
    fi
    sleep 0.1
  done
}
engines_listen() { (exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null; }
wait_for 10 engines_listen

# A session bus with the accessibility bus on it, as a desktop has, so that the program
# can be read as a screen reader reads it.
start_accessibility_bus() {
  local bus
  bus=$(mktemp -d)
  dbus-daemon --session --address="unix:path=$bus/socket" --nofork --nopidfile >/dev/null 2>&1 & pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus/socket" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  wait_for 10 test -S "$bus/socket"
  /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >/dev/null 2>&1 & pids+=($!)
}

# The main window as at-spi reads it (with the accessibility bus started), and checks on it.
read_window() {  # read_window <name>: the window as at-spi reads it, into $out/<name>.json
  /usr/bin/python3 "$here/read-main-window.py" >"$out/$1.json" 2>/dev/null && ! grep -q '"error"' "$out/$1.json"
}
expect() {  # expect <what> <python expression over w, the window read into $out/now.json>
  /usr/bin/python3 -c '
import json, sys
w = json.load(open(sys.argv[1]))
cells = {(c["col"], c["row"]): c for c in w["cells"]}
def control(name, role=None):
    return next(c for c in w["controls"] if c["name"].startswith(name) and (role is None or c["role"] == role))
sys.exit(0 if eval("(" + sys.argv[2] + ")") else 1)' "$out/now.json" "$2" || { echo "FAIL: $1"; exit 1; }
  echo "ok: $1"
}
