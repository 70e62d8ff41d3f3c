#!/usr/bin/env bash
# The Win32 program under Wine on the session's X display (scripts/test-windows starts it and
# exports DISPLAY and WINEPREFIX):
#  1. the window tests drive the real window in-process (window_test.cpp) and leave the clipboard
#     report on the clipboard; xclip reads it back from the X side. Wine hands text to X programs
#     with LF line ends, so the report's CR LF arrive as LF.
#  2. the program itself starts with a file on its command line, shows its window with the
#     checksums, a screenshot of it is saved for a person to look at, and Ctrl+Q ends it with
#     status 0; its inner area (the menu bar counted) is 700 x 500.
#  3. at 144 DPI the same window is one and a half times the size in every direction (at 192
#     DPI it would not fit the display: the stand-in for the default font measures within one
#     and a half design cells there, so the resolution's scale holds), with the double-size
#     images; a second screenshot. The captions are measured against their controls there too,
#     and at the larger face installed while the window runs.
# DejaVu Sans stands in, a quarter larger, for the default font in the window tests' font change
# (ORVANE_STAND_IN_FONT); without it that test is skipped.
# Usage: window_e2e.sh WINE WINDOW_TESTS.exe PROGRAM.exe OUTPUT_FOLDER
set -euo pipefail
wine=$1 tests=$2 program=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/xsession.sh"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

stand_in=$(fc-list ':family=DejaVu Sans:style=Book:width=100' file 2>/dev/null |
    head -n 1 | sed 's/: *$//')
if [ -n "$stand_in" ]; then
    ORVANE_STAND_IN_FONT=$(winepath -w "$stand_in" 2>/dev/null)
    export ORVANE_STAND_IN_FONT
else
    echo "no DejaVu Sans: the font change of the window tests is skipped"
fi

# The window tests save the window at the larger stand-in font as BMP files; PNG for a person.
ORVANE_SCREENSHOT_DIR=$(winepath -w "$work" 2>/dev/null)
export ORVANE_SCREENSHOT_DIR
keep_screenshots() {
    local bmp
    for bmp in "$work"/*.bmp; do
        [ -e "$bmp" ] || continue
        convert "$bmp" "$out/$(basename "$bmp" .bmp).png"
        rm -f "$bmp"
        echo "screenshot at the larger stand-in font: $out/$(basename "$bmp" .bmp).png"
    done
}

# ---- 1. The window tests, and the report as X sees it -------------------------------------------
ORVANE_REPORT_FILE="$work/report.txt" "$wine" "$tests" </dev/null
# Read at once, before the screenshots are converted: read some seconds after the test program
# ended (nine screenshots later), xclip was seen to wait for Wine's answer for ever.
sed 's/\r$//' "$work/report.txt" >"$work/expected.txt"
timeout 60 xclip -o -selection clipboard >"$work/clipboard.txt"
if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
    echo "the clipboard as X reads it is not the report:" >&2
    diff "$work/expected.txt" "$work/clipboard.txt" >&2 || true
    exit 1
fi
echo "clipboard report read back with xclip"
keep_screenshots

# ---- 2. The program: start-up file, screenshot, Ctrl+Q ---------------------------------------------
printf 'abc' >"$work/abc.txt"
file=$(winepath -w "$work/abc.txt" 2>/dev/null)
"$wine" "$program" "$file" </dev/null >"$work/program.log" 2>&1 &
pid=$!
title="Orvane Checksum & Tool Text v2.1"
wid=$(xsession_wait_window "$title" 60)
size=$(xsession_inner_size "$wid")
if [ "$size" != 700x500 ]; then
    echo "the window's inner area is $size, not 700x500" >&2
    exit 1
fi
# The checksums of the start-up file are in the window once the pass ends; a moment suffices.
sleep 2
screenshot="$out/win32-window.png"
import -window "$wid" "$screenshot"
echo "screenshot of the window: $screenshot"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool key --clearmodifiers ctrl+q
xsession_wait_exit "$pid" 30
if [ "$XSESSION_EXIT_STATUS" != 0 ]; then
    echo "the program ended with status $XSESSION_EXIT_STATUS after Ctrl+Q" >&2
    cat "$work/program.log" >&2
    exit 1
fi
echo "Ctrl+Q ended the program with status 0"

# ---- 3. At 144 DPI ---------------------------------------------------------------------------------
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
    </dev/null >/dev/null 2>&1
restore_dpi() {
    "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap restore_dpi EXIT
"$wine" "$tests" --gtest_filter='Win32Window.CaptionsFit*:Win32Window.ALargerStandInFont*' </dev/null
keep_screenshots
"$wine" "$program" "$file" </dev/null >"$work/program.log" 2>&1 &
pid=$!
wid=$(xsession_wait_window "$title" 60)
sleep 2
size=$(xsession_inner_size "$wid")
screenshot="$out/win32-window-144dpi.png"
import -window "$wid" "$screenshot"
echo "screenshot at 144 DPI: $screenshot"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool key --clearmodifiers ctrl+q
xsession_wait_exit "$pid" 30
if [ "$size" != 1050x750 ]; then
    echo "at 144 DPI the window's inner area is $size, not 1050x750" >&2
    exit 1
fi
echo "at 144 DPI the window is 1050x750"
