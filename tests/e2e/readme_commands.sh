#!/usr/bin/env bash
# Runs the README's commands other than scripts/test exactly as the README gives them and checks
# what each one promises: scripts/run on a machine without a display saves a screenshot of the
# window and quits it; scripts/package makes a Debian package; scripts/package-windows makes the
# installer and the zip of the program. scripts/test runs this last.
# Usage: readme_commands.sh WORK_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/deps.sh"
ensure_packages unzip dpkg-dev
work=$1
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# scripts/run FILE, with no display: the window on a virtual one, its screenshot in the current
# folder.
printf 'abc' >"$work/abc.txt"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$root/scripts/run" "$work/abc.txt") \
    >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "scripts/run failed"; }
[ -s "$work/orvane-checksum.png" ] || fail "scripts/run saved no screenshot"
grep -q 'exit status 0' "$work/run.log" || { cat "$work/run.log" >&2; fail "the program did not quit cleanly"; }
echo "scripts/run: window shown, screenshot saved, quit with status 0"

# scripts/package: the Debian package.
"$root/scripts/package" >"$work/package.log" 2>&1 ||
    { cat "$work/package.log" >&2; fail "scripts/package failed"; }
deb=$(sed -n 's/^Package: //p' "$work/package.log")
[ -s "$deb" ] || fail "scripts/package names no package"
dpkg-deb --info "$deb" >/dev/null || fail "$deb is no Debian package"
echo "scripts/package: $(basename "$deb")"

# scripts/package-windows: the installer and the zip, in the build folder it is given.
"$root/scripts/package-windows" "$work/windows" >"$work/package-windows.log" 2>&1 ||
    { cat "$work/package-windows.log" >&2; fail "scripts/package-windows failed"; }
program=$(sed -n 's/^Program: *//p' "$work/package-windows.log")
installer=$(sed -n 's/^Installer: *//p' "$work/package-windows.log")
zip=$(sed -n 's/^Zip: *//p' "$work/package-windows.log")
[ -s "$program" ] && [ -s "$installer" ] && [ -s "$zip" ] ||
    fail "scripts/package-windows did not make the program, the installer and the zip"
unzip -p "$zip" orvane-checksum.exe | cmp - "$program" || fail "the zip does not hold the program"
echo "scripts/package-windows: $(basename "$installer"), $(basename "$zip")"
