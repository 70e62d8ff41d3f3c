#!/usr/bin/env bash
# Sums files exchanged between Windows and Linux: a folder's sums file written by the Windows
# program under Wine (--sums, for the folder as "." and for a folder named with a backslash)
# is verified by sha256sum -c on Linux, and a sums file sha256sum wrote on Linux for files in
# folders is verified by the Windows program's --check. Names go with "/" between folders both
# ways. (scripts/test-windows starts the Wine session and exports WINEPREFIX.)
# Usage: sums_exchange_e2e.sh WINE PROGRAM.exe
set -euo pipefail
wine=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/sub/deeper"
printf 'abc' >"$work/tree/top.txt"
printf 'abd' >"$work/tree/sub/a b.txt"
printf 'abe' >"$work/tree/sub/deeper/Grüße.txt"
cd "$work/tree"

# Windows to Linux.
"$wine" "$program" --sums sha256 . >"$work/windows.sums" </dev/null
"$wine" "$program" --sums sha256 'sub\deeper' >>"$work/windows.sums" </dev/null
if grep -q '\\' "$work/windows.sums"; then
    echo "the Windows program wrote a backslash:" >&2
    cat "$work/windows.sums" >&2
    exit 1
fi
expected='sub/a b.txt: OK
sub/deeper/Grüße.txt: OK
top.txt: OK
sub/deeper/Grüße.txt: OK'
checked=$(sha256sum -c "$work/windows.sums")
if [ "$checked" != "$expected" ]; then
    echo "sha256sum -c of the Windows program's sums file:" >&2
    echo "$checked" >&2
    exit 1
fi
echo "sha256sum -c verified the sums file written under Wine"

# Linux to Windows.
sha256sum top.txt 'sub/a b.txt' sub/deeper/Grüße.txt >"$work/linux.sums"
cp "$work/linux.sums" "$work/tree/SHA256SUMS"
checked=$("$wine" "$program" --check SHA256SUMS </dev/null | tr -d '\r')
expected='top.txt: OK
sub/a b.txt: OK
sub/deeper/Grüße.txt: OK'
if [ "$checked" != "$expected" ]; then
    echo "the Windows program's --check of sha256sum's file:" >&2
    echo "$checked" >&2
    exit 1
fi
echo "the Windows program verified the sums file sha256sum wrote"
