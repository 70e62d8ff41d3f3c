#!/usr/bin/env bash
# The program as a desktop installs it. "install" runs `cmake --install` into a scratch prefix;
# "package" builds the Debian package with CPack and unpacks it with `dpkg -x`. Either way every
# file must be where the desktop looks for it, the desktop entry and the AppStream metadata must
# pass their validators, and the installed program must run. The package must also carry runtime
# dependencies derived from the program's libraries.
# Usage: install_test.sh install|package BUILD_DIR
set -euo pipefail
mode=$1
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages desktop-file-utils appstream dpkg-dev imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

case "$mode" in
install)
    cmake --install "$build" --prefix "$work/root/usr" >/dev/null
    ;;
package)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    debs=("$work"/out/*.deb)
    [ -f "${debs[0]}" ] || fail "cpack made no .deb"
    dpkg -x "${debs[0]}" "$work/root"
    depends=$(dpkg-deb --field "${debs[0]}" Depends)
    # Found by dpkg-shlibdeps from the program's own links, not written by hand.
    for lib in libqt6widgets6 libqt6gui6 libqt6core6 libpng16-16 libc6; do
        [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
            fail "Depends lacks $lib: $depends"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

usr="$work/root/usr"
id=example.orvane.Checksum
[ -x "$usr/bin/orvane-checksum" ] || fail "no program in bin/"
desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no AppStream metadata"
[ -f "$usr/share/man/man1/orvane-checksum.1" ] || fail "no man page"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata does not validate"

# The entry starts the installed program with the opened file and names the installed icon.
grep -qx 'Exec=orvane-checksum %f' "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
for size in 16 24 32 48 64 128 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not $size px"
done
[ -f "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

version=$("$usr/bin/orvane-checksum" --version) || fail "installed program does not run"
echo "PASS ($mode): $version; every file in place and valid"
