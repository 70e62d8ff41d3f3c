#!/usr/bin/env bash
# WindowMain on Xvfb at two text resolutions: the X resource Xft.dpi at 96, then at 144 with Qt's
# own scaling off, as a desktop's font DPI setting leaves it. At 96 nothing moves; at 144 the
# fonts are half as large again and the window grows with them. Screenshots of every page at
# both sizes are left in OUTPUT_FOLDER.
# Usage: window_fonts_e2e.sh WINDOW_FONTS_TESTS OUTPUT_FOLDER
set -euo pipefail
tests=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages xvfb openbox x11-utils
. "$root/tests/e2e/xsession.sh"
trap xsession_stop EXIT

mkdir -p "$out"
xsession_start
status=0
for run in "96 design" "144 larger"; do
    set -- $run
    # What desktops set for their font DPI: the X resource database on the root window.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$1")"
    echo "---- Xft.dpi $1"
    QT_QPA_PLATFORM=xcb QT_ENABLE_HIGHDPI_SCALING=0 "$tests" "--expect=$2" "$out" || status=1
done
exit $status
