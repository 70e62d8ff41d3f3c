# Shell functions for tests and scripts that need a real X server: a private Xvfb display with
# the openbox window manager (size bounds and stacking are the window manager's job), and
# waiting for a window by its exact title. Source this file; it sets no options of its own.
#
#   xsession_start                  start Xvfb + openbox on a free display, export DISPLAY
#   xsession_wait_window TITLE [S]  print the id of the visible window titled TITLE (S seconds)
#   xsession_inner_size WID         print "WIDTHxHEIGHT" of the window's inner area
#   xsession_wait_exit PID [S]      wait for PID to end (S seconds); status in XSESSION_EXIT_STATUS
#   xsession_stop                   stop what xsession_start started

XSESSION_XVFB_PID=""
XSESSION_WM_PID=""
XSESSION_RUNTIME_DIR=""

_xsession_start_once() {
    # The server picks a free display number itself and reports it, so two sessions started
    # at the same moment never share a display.
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    XSESSION_XVFB_PID=$!
    # Each wait below allows 30 s: on a loaded machine the server and above all the window
    # manager can take well over 10 s to come up.
    local n=""
    for _ in $(seq 1 300); do
        # The number is complete once its line is: reading "1" of "12" would name a display
        # that may belong to someone else.
        if [ "$(wc -l <"$number_file")" -ge 1 ]; then
            n=$(tr -dc '0-9' <"$number_file")
            break
        fi
        sleep 0.1
    done
    rm -f "$number_file"
    [ -n "$n" ] || { echo "Xvfb did not report a display" >&2; return 1; }
    export DISPLAY=":${n}"
    unset WAYLAND_DISPLAY
    # A headless machine often has no per-user runtime folder; Qt wants one (and warns without).
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XSESSION_RUNTIME_DIR=$(mktemp -d)
        chmod 700 "$XSESSION_RUNTIME_DIR"
        export XDG_RUNTIME_DIR="$XSESSION_RUNTIME_DIR"
    fi
    local i
    for i in $(seq 1 300); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on ${DISPLAY}" >&2; return 1; }
    local wm_log
    wm_log=$(mktemp)
    openbox >"$wm_log" 2>&1 &
    XSESSION_WM_PID=$!
    # The window manager announces itself on the root window once it manages windows.
    for i in $(seq 1 300); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            rm -f "$wm_log"
            return 0
        fi
        kill -0 "$XSESSION_WM_PID" 2>/dev/null || break # it gave up: no use waiting
        sleep 0.1
    done
    echo "openbox did not start on ${DISPLAY}:" >&2
    cat "$wm_log" >&2
    rm -f "$wm_log"
    return 1
}

xsession_start() {
    # A session that did not come up is given one more try on a fresh server: with several
    # sessions starting at once on a loaded machine, a start now and then fails for reasons
    # the next one does not share.
    _xsession_start_once && return 0
    echo "starting the X session again" >&2
    xsession_stop
    _xsession_start_once
}

xsession_wait_window() {
    local title=$1 seconds=${2:-30}
    # xdotool matches a regular expression: match the title exactly, metacharacters escaped.
    local pattern
    pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
    local i wid
    for i in $(seq 1 $((seconds * 10))); do
        wid=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.1
    done
    echo "no window titled '$title' within ${seconds}s" >&2
    return 1
}

xsession_inner_size() {
    xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

xsession_wait_exit() {
    # Sets XSESSION_EXIT_STATUS; call it directly, not in $(...), so that `wait` sees the child.
    local pid=$1 seconds=${2:-15} i
    XSESSION_EXIT_STATUS=""
    for i in $(seq 1 $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            XSESSION_EXIT_STATUS=0
            wait "$pid" || XSESSION_EXIT_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    echo "process $pid still running after ${seconds}s" >&2
    return 1
}

xsession_stop() {
    [ -n "$XSESSION_WM_PID" ] && kill "$XSESSION_WM_PID" 2>/dev/null && wait "$XSESSION_WM_PID" 2>/dev/null
    [ -n "$XSESSION_XVFB_PID" ] && kill "$XSESSION_XVFB_PID" 2>/dev/null && wait "$XSESSION_XVFB_PID" 2>/dev/null
    XSESSION_WM_PID=""
    XSESSION_XVFB_PID=""
    if [ -n "$XSESSION_RUNTIME_DIR" ]; then
        rm -rf "$XSESSION_RUNTIME_DIR"
        [ "${XDG_RUNTIME_DIR:-}" = "$XSESSION_RUNTIME_DIR" ] && unset XDG_RUNTIME_DIR
        XSESSION_RUNTIME_DIR=""
    fi
    return 0
}
