#!/usr/bin/env bash
# End to end with the real program and a receiver in another process: started with a file, the
# arrows of the MD5 and SHA-2 256 rows are dragged by the mouse (xdotool: press, move in steps,
# release) onto the window of the drop receiver, which prints what each drop carried. The printed
# texts must be the checksums md5sum and sha256sum give, the texts of the two result fields.
# Usage: drag_e2e.sh PATH_TO_orvane-checksum PATH_TO_workflows_layout_probe
#                    PATH_TO_workflows_drop_receiver
# With ORVANE_E2E_SHOTS=DIR the screenshots are kept in DIR.
set -euo pipefail
program=$(realpath "$1")
probe=$(realpath "$2")
receiver=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages xvfb openbox xdotool imagemagick x11-utils
. "$root/tests/e2e/xsession.sh"

work=$(mktemp -d)
app_pid=""
receiver_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$receiver_pid" ] && kill "$receiver_pid" 2>/dev/null
    xsession_stop
    if [ -n "${ORVANE_E2E_SHOTS:-}" ]; then
        mkdir -p "$ORVANE_E2E_SHOTS" && cp "$work"/*.png "$ORVANE_E2E_SHOTS"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in app receiver; do
        [ -s "$work/$log.log" ] && { echo "--- $log:" >&2; cat "$work/$log.log" >&2; }
    done
    exit 1
}

file="$work/some data.bin"
seq 1 20000 > "$file"
xsession_start

# Where the arrows of the MD5 and SHA-2 256 rows are (ids 2 and 30).
mapfile -t points < <("$probe" widget:2 widget:30) || fail "layout probe failed"
[ "${#points[@]}" = 2 ] || fail "layout probe gave ${#points[@]} points"

"$program" "$file" >"$work/app.log" 2>&1 &
app_pid=$!
wid=$(xsession_wait_window "Orvane Checksum & Tool Text v2.1" 30) || fail "main window did not appear"

"$receiver" >"$work/drops.txt" 2>"$work/receiver.log" &
receiver_pid=$!
rid=$(xsession_wait_window "Drop Receiver" 30) || fail "the receiver's window did not appear"
# Beside the main window, which sits in the middle of the screen, so neither covers the other.
xdotool windowmove "$rid" 10 10
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
sleep 1
import -window root "$work/before.png" || true

drops() { grep -c '^drop:' "$work/drops.txt" || true; }

# Drags the arrow at "X Y" (main window coordinates) onto the receiver and waits for the drop
# to be printed. A drag that brings no drop at all (the window still busy, a drag the window
# manager swallowed) is tried again; any drop that arrives is what the test judges.
drag_arrow() {
    local x=${1% *} y=${1#* } before attempt
    before=$(drops)
    for attempt in 1 2 3; do
        xdotool mousemove --window "$wid" "$x" "$y"
        sleep 0.3
        xdotool mousedown 1
        sleep 0.3
        # Beyond the drag distance, a few pixels at a time, as a hand moves.
        for _ in 1 2 3 4 5; do
            xdotool mousemove_relative -- -4 0
            sleep 0.1
        done
        # Across to the receiver, and a little within it, so it can say it takes the drop.
        for p in 230 180 140 120; do
            xdotool mousemove --window "$rid" "$p" 120
            sleep 0.3
        done
        xdotool mouseup 1
        for _ in $(seq 1 100); do
            [ "$(drops)" -gt "$before" ] && return 0
            sleep 0.1
        done
        echo "attempt $attempt brought no drop; trying again" >&2
    done
    return 1
}

drag_arrow "${points[0]}" || fail "dragging the MD5 arrow brought no drop"
drag_arrow "${points[1]}" || fail "dragging the SHA-2 256 arrow brought no drop"
import -window root "$work/after.png" || true

printf 'drop:%s\ndrop:%s\n' "$(md5sum < "$file" | cut -d' ' -f1)" \
    "$(sha256sum < "$file" | cut -d' ' -f1)" > "$work/want.txt"
grep '^drop:' "$work/drops.txt" > "$work/got.txt" || true
if ! cmp -s "$work/want.txt" "$work/got.txt"; then
    diff "$work/want.txt" "$work/got.txt" >&2 || true
    fail "the receiver got other texts than the two result fields hold"
fi
echo "PASS: another process received the MD5 and SHA-2 256 texts dragged from their arrows"
