#!/usr/bin/env bash
# The Windows installer under Wine (scripts/test-windows starts the session): made from the
# built program with NSIS, it installs silently for the user alone and for every user, with the
# program, the uninstaller, the Start menu and "Send to" entries in place, and the uninstaller
# removes them all silently. NSIS installers may report success whatever happened, so the files
# are checked, not the exit status.
# Usage: installer_test.sh WINE PROGRAM.exe INSTALLER.nsi ICON VERSION
set -euo pipefail
wine=$1 program=$2 script=$3 icon=$4 version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

installer="$work/orvane-checksum-$version-x86_64-setup.exe"
makensis -V2 -DVERSION="$version" -DPROGRAM="$program" -DOUTFILE="$installer" -DICON="$icon" \
    "$script" >/dev/null

drive=$WINEPREFIX/drive_c
user=$(ls "$drive/users" | grep -v -x -e Public -e public | head -n 1)
roaming="$drive/users/$user/AppData/Roaming/Microsoft/Windows"
sendto="$roaming/SendTo/Orvane Checksum.lnk"

# Waits up to 30 s for a path to appear ("present") or go ("absent"): the uninstaller copies
# itself away and finishes after its first copy has returned.
wait_for() {
    local state=$1 path=$2 i
    for i in $(seq 1 300); do
        if [ "$state" = present ] && [ -e "$path" ]; then return 0; fi
        if [ "$state" = absent ] && [ ! -e "$path" ]; then return 0; fi
        sleep 0.1
    done
    echo "expected $path to be $state" >&2
    return 1
}

check_mode() {
    local mode=$1 folder=$2 menu=$3
    "$wine" "$installer" /S "/$mode" </dev/null >/dev/null 2>&1 || true
    wait_for present "$folder/orvane-checksum.exe"
    wait_for present "$folder/uninstall.exe"
    wait_for present "$menu/Orvane Checksum.lnk"
    wait_for present "$sendto"
    cmp "$program" "$folder/orvane-checksum.exe"
    "$wine" "$folder/uninstall.exe" /S "/$mode" </dev/null >/dev/null 2>&1 || true
    wait_for absent "$folder/orvane-checksum.exe"
    wait_for absent "$folder/uninstall.exe"
    wait_for absent "$menu/Orvane Checksum.lnk"
    wait_for absent "$sendto"
    wait_for absent "$folder"
    echo "installed and uninstalled silently: $mode"
}

check_mode CurrentUser "$drive/users/$user/AppData/Local/Programs/Orvane Checksum" \
    "$roaming/Start Menu/Programs"
check_mode AllUsers "$drive/Program Files/Orvane Checksum" \
    "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
