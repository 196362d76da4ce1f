#!/usr/bin/env bash
# Compiles the Windows branch of the platform layer (and the code it shares with the
# other systems) with the MinGW-w64 cross compiler, syntax only: the Windows API calls,
# their types and the Qt calls must all be right. This machine's Qt headers stand in for
# those of a Windows Qt; they differ only in generated configuration, which these files
# do not depend on.
#
#   tests/desktop/check-windows-syntax.sh <source folder> <Qt include folders, colon-separated>
set -euo pipefail
src=$1
IFS=: read -r -a qt_includes <<<"$2"

compiler=
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32; do
  if command -v "$candidate" >/dev/null; then compiler=$candidate; break; fi
done
if [ -z "$compiler" ]; then
  echo "SKIP: no MinGW-w64 cross compiler (package g++-mingw-w64-x86-64-posix)"
  exit 77
fi

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE -I "$src")
# Only Qt's own folders: the host's C library headers and Qt's Linux mkspec must not stand
# in for the Windows ones.
for dir in "${qt_includes[@]}"; do
  case "$dir" in
    */mkspecs/*) ;;
    *qt6* | *Qt6* | *Qt*) flags+=(-isystem "$dir") ;;
  esac
done

status=0
for file in platform/platform_windows.cpp platform/platform_common.cpp; do
  if "$compiler" "${flags[@]}" "$src/$file"; then
    echo "ok: $file"
  else
    echo "FAIL: $file does not compile for Windows"
    status=1
  fi
done
exit $status
