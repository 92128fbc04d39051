#!/usr/bin/env bash
# Starts one persistent wineserver for the private prefix (if none runs) and brings up Wine's
# background services once, detached from our stdio: a test runner waits for its child's output
# pipes to close, and services started by the first test program would hold them open.
set -euo pipefail
here=$(dirname "$0")
. "$here/wine-env.sh"
"$here/wine-prefix.sh"
wineserver -p 2>/dev/null || true
# The program that brings them up also clears the screen DPI a scale scenario may have left set
# when it was killed: every other test expects the prefix's own 96 dpi.
LC_ALL="$velmora_locale" wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
