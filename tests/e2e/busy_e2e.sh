#!/usr/bin/env bash
# End to end: the real program under Xvfb with openbox, started with a large file. The window
# appears and paints while the start-up checksums are still being computed, and Ctrl+Q ends the
# program in the middle of them, at once and with exit status 0.
# Usage: busy_e2e.sh PATH_TO_orvane-checksum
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

# Sparse: several GiB to read, no disk space taken.
size=$((8 * 1024 * 1024 * 1024))
truncate -s "$size" "$work/large.bin"
xsession_start
"$program" "$work/large.bin" >"$work/app.log" 2>&1 &
app_pid=$!

# Bytes the program has read so far (rchar counts sparse reads too).
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$app_pid/io"; }

title="Orvane Checksum & Tool Text v2.1"
wid=$(xsession_wait_window "$title" 30) || fail "window '$title' did not appear"
# Painted: a window that drew nothing would be one flat colour.
for _ in $(seq 1 50); do
    import -window "$wid" "$work/shot.png" 2>/dev/null || true
    colours=$(convert "$work/shot.png" -format '%k' info: 2>/dev/null || echo 0)
    [ "$colours" -gt 20 ] && break
    sleep 0.2
done
[ "$colours" -gt 20 ] || fail "the window did not paint (only $colours colours)"
read_now=$(bytes_read)
[ "$read_now" -lt "$size" ] || fail "the checksums were done before the window showed"

xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
read_before_quit=$(bytes_read)
[ "$read_before_quit" -lt "$size" ] || fail "the checksums ended before Ctrl+Q; use a larger file"
xdotool key --clearmodifiers ctrl+q
xsession_wait_exit "$app_pid" 1 || fail "Ctrl+Q did not end the program within a second"
status=$XSESSION_EXIT_STATUS
app_pid=""
[ "$status" = "0" ] || { cat "$work/app.log" >&2; fail "exit status $status, expected 0"; }
echo "PASS: painted with $colours colours after $read_now of $size bytes; Ctrl+Q after" \
     "$read_before_quit bytes ended it with status 0"
