#!/usr/bin/env bash
# Fails when a C++ source of the project is not laid out as its .clang-format says, and names
# the files to run clang-format on. Usage: check_format.sh SOURCE_DIR
set -euo pipefail
root=$1
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed (scripts/test installs it)" >&2
    exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find digest ui workflows texttools app qt win32 tests bench \
                              -name "*.cpp" -o -name "*.h" 2>/dev/null | sort)
fi
unformatted=()
for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted (run clang-format -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "${#files[@]} files formatted"
