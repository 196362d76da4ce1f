#!/usr/bin/env bash
# Checks that every C++ file of the tree (*.cpp and *.h outside the build folders and
# hidden folders; no git needed) is laid out as the root .clang-format says; lists the
# files that differ (clang-format -i <file> mends one) and fails when there is any.
# Fails as well when it cannot check: no clang-format, no .clang-format, no file found.
# CLANG_FORMAT names the formatter (default: clang-format on PATH).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}

if ! command -v "$clang_format" >/dev/null && [ -f scripts/install-deps.sh ]; then
    bash scripts/install-deps.sh --test
fi
if ! command -v "$clang_format" >/dev/null; then
    echo "Cannot check the format: $clang_format is missing (Debian package clang-format)."
    exit 1
fi
if [ ! -f .clang-format ]; then
    echo "Cannot check the format: there is no .clang-format in $(pwd)."
    exit 1
fi

files=()
while IFS= read -r -d '' file; do
    files+=("${file#./}")
done < <(find . -mindepth 1 \( -name '.*' -o -path './build' -o -path './build-*' -o -path './out' \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${#files[@]}" -eq 0 ]; then
    echo "Cannot check the format: no C++ file found below $(pwd)."
    exit 1
fi

differ=()
for file in "${files[@]}"; do
    "$clang_format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done

if [ "${#differ[@]}" -gt 0 ]; then
    echo "Not formatted as .clang-format says (${#differ[@]} of ${#files[@]} files):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
