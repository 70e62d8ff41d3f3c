#!/usr/bin/env bash
# End to end: the real program under Xvfb with openbox. Started with a file argument, its window
# appears with the full title and a 700 x 500 inner area, a screenshot of it is taken, and Ctrl+Q
# ends it with exit status 0.
# Usage: program_e2e.sh PATH_TO_orvane-checksum
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages xvfb openbox xdotool imagemagick x11-utils
. "$here/xsession.sh"

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

printf 'abc' > "$work/input file.txt"
xsession_start
"$program" "$work/input file.txt" >"$work/app.log" 2>&1 &
app_pid=$!

title="Orvane Checksum & Tool Text v2.1"
wid=$(xsession_wait_window "$title" 30) || fail "window '$title' did not appear"
size=$(xsession_inner_size "$wid")
[ "$size" = "700x500" ] || fail "inner size is $size, expected 700x500"

sleep 1  # let the first paint and the start-up checksum finish
import -window "$wid" "$work/shot.png" || fail "screenshot failed"
shot_size=$(identify -format '%wx%h' "$work/shot.png")
[ "$shot_size" = "700x500" ] || fail "screenshot is $shot_size, expected 700x500"
# A window that drew nothing would be one flat colour.
colours=$(convert "$work/shot.png" -format '%k' info:)
[ "$colours" -gt 20 ] || fail "screenshot has only $colours colours"

xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+q
xsession_wait_exit "$app_pid" 15 || fail "Ctrl+Q did not end the program"
status=$XSESSION_EXIT_STATUS
app_pid=""
[ "$status" = "0" ] || { cat "$work/app.log" >&2; fail "exit status $status, expected 0"; }
echo "PASS: window $size, screenshot $shot_size with $colours colours, Ctrl+Q exit status 0"
