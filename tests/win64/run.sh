#!/usr/bin/env bash
# Runs the given test program's Wow64* suites (and any further filter) in the project's second
# private prefix, a 64-bit one (build/wineprefix64), where the 32-bit programs run under WoW64
# with the system's real registry redirection. The prefix is made once and kept; its wineserver
# ends with the run. Windows open on the caller's display (test.sh's Xvfb).
#   run.sh <program.exe> <gtest filter>
set -uo pipefail
exe=${1:?test program}
filter=${2:?gtest filter}
root=$(cd "$(dirname "$0")/../.." && pwd)
export VELMORA_WINEARCH=win64
export VELMORA_WINEPREFIX="$root/build/wineprefix64"
. "$root/scripts/wine-env.sh"
"$root/scripts/wine-session.sh" || exit 1
trap 'wineserver -k 2>/dev/null || true' EXIT
VELMORA_WINE_SESSION=1 "$root/scripts/wine-run" "$exe" --gtest_filter="$filter"
