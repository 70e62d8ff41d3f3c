#!/usr/bin/env bash
# The sums-file windows and the text fields under Wine on the session's X display
# (scripts/test-windows starts it and exports DISPLAY and WINEPREFIX): every case at the
# screen's usual 96 DPI, then the results window's and the Create dialog's cases again at 144
# DPI, where a size fixed in pixels would cut their captions. A screenshot of each at each is
# saved for a person to look at.
# Usage: sums_window_e2e.sh WINE SUMS_TESTS.exe PROGRAM.exe OUTPUT_FOLDER
set -euo pipefail
wine=$1 tests=$2 program=$3 out=$4
mkdir -p "$out"
shots=$(winepath -w "$out" 2>/dev/null)

ORVANE_SCREENSHOT_DIR=$shots "$wine" "$tests" "$program" </dev/null
convert "$out/win32-results.bmp" "$out/win32-results.png" && rm -f "$out/win32-results.bmp"
convert "$out/win32-create.bmp" "$out/win32-create.png" && rm -f "$out/win32-create.bmp"
echo "screenshots of the results window and the Create dialog: $out/win32-results.png, $out/win32-create.png"

restore_dpi() {
    "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
}
trap restore_dpi EXIT
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
    </dev/null >/dev/null 2>&1
echo "again at 144 DPI:"
ORVANE_SCREENSHOT_DIR=$shots "$wine" "$tests" "$program" \
    --gtest_filter='Win32ResultsWindow.Verify*:Win32ResultsWindow.CreateSumsFileOfFilesPicked*' \
    </dev/null
convert "$out/win32-results.bmp" "$out/win32-results-144dpi.png" && rm -f "$out/win32-results.bmp"
convert "$out/win32-create.bmp" "$out/win32-create-144dpi.png" && rm -f "$out/win32-create.bmp"
echo "screenshots at 144 DPI: $out/win32-results-144dpi.png, $out/win32-create-144dpi.png"
