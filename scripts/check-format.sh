#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as the root .clang-format says; lists the
# files that differ (clang-format -i <file> mends one) and fails when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash scripts/install-deps.sh --test

differ=()
while IFS= read -r -d '' file; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ "${#differ[@]}" -gt 0 ]; then
    echo "Not formatted as .clang-format says (${#differ[@]} files):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "Every C++ file is formatted."
