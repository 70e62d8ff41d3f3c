#!/usr/bin/env bash
# The Win32 results window over many small files against the same run with no window
# (results_window_timing), built for Windows and run under Wine on a private display. Prints
# each round, the best of each and their ratio, and the CPU. Not run by the tests.
# Usage: bench/results_window_wine.sh [FILES] [ROUNDS]   (defaults: 10000 files, 3 rounds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WINDOWS_WINDOW_TEST_PACKAGES[@]}"
files=${1:-10000}
rounds=${2:-3}
windows="$root/build-bench-windows"
cmake -S "$root" -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$windows" -j "$(nproc)" --target results_window_timing

. "$root/tests/e2e/wine_session.sh"
trap wine_session_stop EXIT
wine_session_start
wine "$windows/bench/results_window_timing.exe" "$files" "$rounds" </dev/null 2>/dev/null | tr -d '\r'
echo "CPU: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
