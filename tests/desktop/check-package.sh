#!/usr/bin/env bash
# Makes the Debian package from the build's install rules, unpacks it into a scratch
# root (dpkg-deb -x) and checks what a user gets: the executable, a valid desktop entry,
# the icon at every size with the right PNG dimensions, the installation marker, the
# AppStream metainfo (appstreamcli), the copyright file and changelog, and package fields. Leaves the root in <work folder>/root for run-installed.sh.
#
#   tests/desktop/check-package.sh <cpack> <build folder> <work folder> <icon size>...
set -euo pipefail
# The Chinese comment is matched by code point, which needs a UTF-8 locale.
export LC_ALL=C.UTF-8
cpack=$1
build=$(realpath "$2")
work=$(realpath -m "$3")
shift 3
icon_sizes=("$@")
[ ${#icon_sizes[@]} -gt 0 ] || { echo "usage: check-package.sh <cpack> <build folder> <work folder> <icon size>..."; exit 2; }

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (package dpkg-dev)"
    exit 77
  fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(find "$work/cpack" -maxdepth 1 -name 'marovia_*.deb' | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no marovia_*.deb was made"; exit 1; }
echo "package: $(basename "$deb")"

root=$work/root
dpkg-deb -x "$deb" "$root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = marovia ] || fail "package name is '$(field Package)'"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "maintainer '$(field Maintainer)' has no address"
depends=$(field Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libqt6charts6 libre2-; do
  [[ "$depends" == *"$library"* ]] || fail "Depends names no $library"
done
# Without a CA store no https redirect can be checked.
[[ ", $depends," == *", ca-certificates"[,\ ]* ]] || fail "Depends names no ca-certificates"

[[ "$(field Recommends)" == *fonts-wqy-microhei* ]] || fail "Recommends names no fonts-wqy-microhei"
[[ "$(field Recommends)" == *qt6-translations-l10n* ]] || fail "Recommends names no qt6-translations-l10n"

[ -x "$root/usr/bin/marovia" ] || fail "no executable usr/bin/marovia"
doc=$root/usr/share/doc/marovia
grep -q '^License: Expat' "$doc/copyright" 2>/dev/null || fail "no copyright file with the licence in usr/share/doc/marovia"
gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -q "^marovia ($(field Version))" \
  || fail "usr/share/doc/marovia/changelog.gz does not start with this version"
metainfo=$root/usr/share/metainfo/example.marovia.marovia.metainfo.xml
if [ ! -f "$metainfo" ]; then
  fail "no AppStream metainfo usr/share/metainfo/example.marovia.marovia.metainfo.xml"
elif ! command -v appstreamcli >/dev/null; then
  fail "appstreamcli is missing (package appstream): the metainfo cannot be checked"
else
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
  grep -q '<launchable type="desktop-id">marovia.desktop</launchable>' "$metainfo" \
    || fail "the metainfo names no launchable marovia.desktop"
  grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no default screenshot"
fi
# The history window's trend chart, loaded from <its folder>/../lib/marovia when first shown.
[ -f "$root/usr/lib/marovia/marovia_trendchart.so" ] || fail "no chart module usr/lib/marovia/marovia_trendchart.so"
if readelf -d "$root/usr/bin/marovia" 2>/dev/null | grep -q 'libQt6Charts'; then
  fail "the executable links Qt Charts; only the chart module may"
fi
[ -f "$root/usr/share/marovia/installed" ] || fail "no installation marker usr/share/marovia/installed"
# The batch's systemd user units, shipped off: nothing under a .wants folder.
units=$root/usr/lib/systemd/user
for unit in marovia-batch.service marovia-batch.timer; do
  [ -f "$units/$unit" ] || fail "no systemd user unit usr/lib/systemd/user/$unit"
done
grep -qx 'ExecStart=/usr/bin/marovia batch --json' "$units/marovia-batch.service" 2>/dev/null \
  || fail "marovia-batch.service does not run the installed program's batch"
[ -z "$(find "$root" -path '*.wants*' 2>/dev/null)" ] || fail "a unit is enabled by the package"

desktop=$root/usr/share/applications/marovia.desktop
if [ ! -f "$desktop" ]; then
  fail "no desktop entry usr/share/applications/marovia.desktop"
else
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  else
    echo "note: desktop-file-validate is missing (package desktop-file-utils); the entry is checked by its keys only"
  fi
  for line in 'Type=Application' 'Name=Marovia' 'Exec=marovia' 'Icon=marovia' 'Categories=Network;WebDevelopment;'; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks the line '$line'"
  done
  grep -qE '^Comment=[[:print:]]+$' "$desktop" || fail "the desktop entry has no English Comment"
  # Comment[zh_CN] must hold Chinese characters, not a copy of the English text.
  grep -qP '^Comment\[zh_CN\]=.*[\x{4e00}-\x{9fff}]' "$desktop" || fail "the desktop entry has no Chinese Comment[zh_CN]"
fi

# A PNG's size stands in its IHDR chunk: width and height as 4-byte big-endian numbers
# from byte 16 on, after the 8-byte signature.
png_size() {
  local bytes
  read -r -a bytes < <(od -An -v -tu1 -N24 "$1" | tr -s ' \n' ' ')
  [ "${bytes[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || { echo "not-a-png"; return; }
  echo "$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))x$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))"
}
for size in "${icon_sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/marovia.png
  if [ ! -f "$icon" ]; then
    fail "no icon at ${size}x${size}"
  elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
    fail "the ${size}x${size} icon is $(png_size "$icon")"
  fi
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the package holds:"
  dpkg-deb -c "$deb"
  exit 1
fi
echo "PASS: the package installs the executable, the desktop entry and the icons"
