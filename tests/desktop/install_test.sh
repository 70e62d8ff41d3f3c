#!/usr/bin/env bash
# The program as a desktop installs it. "install" runs `cmake --install` into a scratch prefix;
# "package" builds the Debian package with CPack and unpacks it with `dpkg -x`. Either way every
# file must be where the desktop looks for it, the desktop entry and the AppStream metadata must
# pass their validators, and the installed program must run. The package must also carry runtime
# dependencies derived from the program's libraries, and lintian must find no fault in it.
# Usage: install_test.sh install|package BUILD_DIR
set -euo pipefail
mode=$1
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages desktop-file-utils appstream dpkg-dev imagemagick lintian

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
    # Debian's own checks of a package: no error and no warning (what it only notes, such as
    # hardening the release flags could add, does not fail the test).
    lintian --fail-on error,warning --display-level '>=warning' "${debs[0]}" >"$work/lintian.log" \
        2>&1 || { cat "$work/lintian.log" >&2; fail "lintian found faults in the package"; }
    cat "$work/lintian.log"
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
man="$usr/share/man/man1/orvane-checksum.1.gz"
[ -f "$man" ] || fail "no compressed man page"
gzip -t "$man" || fail "man page is not gzip"
doc="$usr/share/doc/orvane-checksum"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    "$doc/copyright" || fail "no machine-readable copyright file"
zcat "$doc/changelog.gz" | head -1 | grep -q "^orvane-checksum (" || fail "no changelog"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata does not validate"

# The entry starts the installed program with the opened file and names the installed icon. It
# claims no file type: a handler of application/octet-stream would be offered for every file.
grep -qx 'Exec=orvane-checksum %f' "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
! grep -q '^MimeType=' "$desktop" || fail "the desktop entry claims file types"
! grep -q '<mediatype>' "$metainfo" || fail "the metadata claims file types"

# The file managers' actions: nothing validates these two formats outside their file managers,
# so their keys are read as those file managers read them.
key() { # file group key
    awk -v g="[$2]" -v k="$3" '/^\[/ { in_group = ($0 == g); next }
        in_group && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$1"
}
menu="$usr/share/kio/servicemenus/$id.desktop"
[ -f "$menu" ] || fail "no Dolphin service menu"
[ "$(key "$menu" 'Desktop Entry' Type)" = Service ] || fail "service menu Type"
[ "$(key "$menu" 'Desktop Entry' MimeType)" = 'all/allfiles;' ] || fail "service menu MimeType"
[ "$(key "$menu" 'Desktop Entry' Actions)" = 'checksums;' ] || fail "service menu Actions"
[ "$(key "$menu" 'Desktop Action checksums' Name)" = 'Checksums with Orvane' ] ||
    fail "service menu Name"
[ "$(key "$menu" 'Desktop Action checksums' Exec)" = 'orvane-checksum -- %f' ] ||
    fail "service menu Exec"
[ "$(key "$menu" 'Desktop Action checksums' Icon)" = "$id" ] || fail "service menu Icon"
action="$usr/share/nemo/actions/orvane-checksum.nemo_action"
[ -f "$action" ] || fail "no Nemo action"
[ "$(key "$action" 'Nemo Action' Name)" = 'Checksums with Orvane' ] || fail "Nemo action Name"
[ "$(key "$action" 'Nemo Action' Exec)" = 'orvane-checksum -- %F' ] || fail "Nemo action Exec"
[ "$(key "$action" 'Nemo Action' Selection)" = s ] || fail "Nemo action Selection"
[ "$(key "$action" 'Nemo Action' Extensions)" = 'nodirs;' ] || fail "Nemo action Extensions"
[ "$(key "$action" 'Nemo Action' Quote)" = double ] || fail "Nemo action Quote"
[ "$(key "$action" 'Nemo Action' Icon-Name)" = "$id" ] || fail "Nemo action icon"
for size in 16 24 32 48 64 128 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not $size px"
done
[ -f "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

version=$("$usr/bin/orvane-checksum" --version) || fail "installed program does not run"
echo "PASS ($mode): $version; every file in place and valid"
