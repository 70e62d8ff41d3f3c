# Shell functions for running the Windows build under Wine: a private X display (Wine opens its
# windows there, and a Wine session that once ran without a display cannot open any later), a
# fresh Wine prefix of the running user, and Wine's own processes started up front, so that the
# helpers Wine leaves running never hold the pipes of whatever started the first Windows program
# (ctest waits for its tests' pipes to close). Source this file; it sets no options of its own.
#
#   wine_session_start              Xvfb + openbox (xsession.sh), a new prefix, Wine started;
#                                   exports DISPLAY, WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES
#   wine_session_set_dpi DPI        the display's DPI as Windows programs see it (Wine says 96)
#   wine_session_ctest BUILD [ARG]  ctest in the Windows build folder BUILD, with ARGs
#   wine_session_stop               end every Wine process of the prefix, remove it, stop X
#
# Typical use, with the session ended however the script ends:
#
#   . tests/e2e/wine_session.sh
#   trap wine_session_stop EXIT
#   wine_session_start
#   wine_session_ctest build-windows --output-on-failure -j 2

_wine_session_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$_wine_session_here/xsession.sh"

WINE_SESSION_DIR=""

wine_session_start() {
    xsession_start || return 1
    WINE_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/wine-session.XXXXXX")
    export WINEPREFIX="$WINE_SESSION_DIR/prefix"
    mkdir -p "$WINEPREFIX"
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No offer to install Wine's .NET and HTML engines: the programs need neither, and the
    # offer is a window that waits for a click.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The server stays up between programs for the whole session (a new one for each program
    # costs a second or more); wineboot makes the prefix and starts Wine's services. Their
    # output goes to a log, not to the caller's pipes.
    local log="$WINE_SESSION_DIR/wineboot.log"
    wineserver -p </dev/null >"$log" 2>&1
    if ! wineboot -i </dev/null >>"$log" 2>&1; then
        echo "wineboot failed:" >&2
        cat "$log" >&2
        return 1
    fi
    return 0
}

wine_session_set_dpi() {
    local dpi=$1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >>"$WINE_SESSION_DIR/wineboot.log" 2>&1
}

wine_session_ctest() {
    local build=$1
    shift
    (cd "$build" && ctest "$@")
}

wine_session_stop() {
    if [ -n "$WINE_SESSION_DIR" ]; then
        WINEPREFIX="$WINE_SESSION_DIR/prefix" wineserver -k >/dev/null 2>&1 || true
        # The server leaves once its programs are gone; the prefix goes after it.
        WINEPREFIX="$WINE_SESSION_DIR/prefix" wineserver -w >/dev/null 2>&1 || true
        rm -rf "$WINE_SESSION_DIR"
        WINE_SESSION_DIR=""
    fi
    xsession_stop
}
