#!/usr/bin/env bash
# Generate's ten digests in one pass (one_pass_timing) by the Linux build and by the Windows
# build under Wine, over the same file in the page cache, in the same run: the two take turns
# ROUNDS times, and each keeps its fastest pass. Prints both, the CPU, and the Windows build's
# speed as a share of the Linux build's (wanted: 0.9x or more). Not run by the tests.
# Usage: bench/windows_vs_linux.sh [MIB] [ROUNDS]   (defaults: a 1024 MiB file, 3 rounds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
mib=${1:-1024}
rounds=${2:-3}
jobs=$(nproc)

linux="$root/build-bench"
windows="$root/build-bench-windows"
cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_APP=OFF \
    -DORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$linux" -j "$jobs" --target one_pass_timing
cmake -S "$root" -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_APP=OFF -DORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$windows" -j "$jobs" --target one_pass_timing

file=$(mktemp "${TMPDIR:-/tmp}/one_pass_timing.XXXXXX")
. "$root/tests/e2e/wine_session.sh"
trap 'rm -f "$file"; wine_session_stop' EXIT
head -c $((mib << 20)) /dev/urandom >"$file"
cat "$file" >/dev/null # into the page cache
wine_session_start
windows_file=$(winepath -w "$file" 2>/dev/null)

seconds_of() { sed -n 's/^seconds=\([0-9.]*\).*/\1/p'; }
faster() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
best_linux=""
best_windows=""
for round in $(seq 1 "$rounds"); do
    l=$("$linux/bench/one_pass_timing" "$file" 1 | seconds_of)
    w=$(wine "$windows/bench/one_pass_timing.exe" "$windows_file" 1 </dev/null 2>/dev/null |
        tr -d '\r' | seconds_of)
    echo "round $round: Linux $l s, Windows under Wine $w s"
    best_linux=$(faster "$best_linux" "$l")
    best_windows=$(faster "$best_windows" "$w")
done

echo "CPU: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) threads"
echo "Kernels (Linux):   $("$linux/bench/one_pass_timing" "$file" 1 | sed -n 's/^kernels: //p')"
echo "Kernels (Windows): $(wine "$windows/bench/one_pass_timing.exe" "$windows_file" 1 \
    </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^kernels: //p')"
awk -v mib="$mib" -v l="$best_linux" -v w="$best_windows" 'BEGIN {
    printf "Ten digests of a cached %d MiB file in one pass, fastest of the rounds:\n", mib
    printf "  Linux              %7.3f s  %7.1f MiB/s\n", l, mib / l
    printf "  Windows under Wine %7.3f s  %7.1f MiB/s\n", w, mib / w
    printf "  Windows / Linux speed %.3fx (wanted 0.9x or more)\n", l / w
}'
