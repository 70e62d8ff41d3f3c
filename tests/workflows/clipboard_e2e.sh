#!/usr/bin/env bash
# End to end with the real program and the real X clipboard: started with a file, the toolbar's
# Clipboard button clicked with nothing ticked must leave another program's clipboard text as it
# was; then two check boxes ticked by mouse clicks, the button clicked again, the message box
# closed: the clipboard must then hold the MD5 and SHA-256 lines that md5sum and sha256sum give.
# Usage: clipboard_e2e.sh PATH_TO_orvane-checksum PATH_TO_workflows_layout_probe
# With ORVANE_E2E_SHOTS=DIR the screenshots are kept in DIR.
set -euo pipefail
program=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages xvfb openbox xdotool xclip imagemagick x11-utils
. "$root/tests/e2e/xsession.sh"

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    xsession_stop
    if [ -n "${ORVANE_E2E_SHOTS:-}" ]; then
        mkdir -p "$ORVANE_E2E_SHOTS" && cp "$work"/*.png "$ORVANE_E2E_SHOTS"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && cat "$work/app.log" >&2
    exit 1
}

file="$work/some data.bin"
seq 1 20000 > "$file"
xsession_start

# Where the MD5 and SHA-2 256 boxes and the Clipboard tool button are (ids 11, 14, command 3).
mapfile -t points < <("$probe" widget:11 widget:14 command:3) || fail "layout probe failed"
[ "${#points[@]}" = 3 ] || fail "layout probe gave ${#points[@]} points"

"$program" "$file" >"$work/app.log" 2>&1 &
app_pid=$!
wid=$(xsession_wait_window "Orvane Checksum & Tool Text v2.1" 30) || fail "main window did not appear"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
sleep 1

click() {
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $1 click 1
    sleep 0.3
}

# With nothing ticked the button leaves alone what another program put on the clipboard, and
# opens no box.
printf 'set by another program' | xclip -selection clipboard
click "${points[2]}"
sleep 2
xdotool search --onlyvisible --name '^Clipboard Content$' >/dev/null 2>&1 &&
    fail "a Clipboard Content box opened with nothing ticked"
[ "$(xclip -o -selection clipboard)" = "set by another program" ] ||
    fail "the clipboard of another program was replaced with nothing ticked"

click "${points[0]}"
click "${points[1]}"
import -window "$wid" "$work/ticked.png" || true
click "${points[2]}"

box=$(xsession_wait_window "Clipboard Content" 15) || fail "no Clipboard Content box"
import -window "$box" "$work/message.png" || true
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Clipboard Content$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Clipboard Content$' >/dev/null 2>&1 && fail "the box stayed open"

printf 'MD5:  %s\nSHA-2 256: %s\n' "$(md5sum < "$file" | cut -d' ' -f1)" \
    "$(sha256sum < "$file" | cut -d' ' -f1)" > "$work/want.txt"
xclip -o -selection clipboard > "$work/got.txt" || fail "the clipboard holds no text"
if ! cmp -s "$work/want.txt" "$work/got.txt"; then
    diff "$work/want.txt" "$work/got.txt" >&2 || true
    fail "clipboard text differs"
fi

xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+q
# Waited for here, in the shell that started it: only the parent can collect the exit status.
for _ in $(seq 1 150); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = "0" ] || fail "exit status $status"
echo "PASS: clipboard holds the MD5 and SHA-2 256 lines of md5sum and sha256sum"
