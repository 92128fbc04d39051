#!/usr/bin/env bash
# Runs some of the Windows tests by hand, as make test runs them: in the private test prefix, on a
# private Xvfb display with Wine's desktop kept up, in the Russian locale unless
# VELMORA_TEST_LOCALE names another. The arguments go to ctest, e.g.
#   scripts/ctest-wine.sh -R 'PageKeys'          one suite of the end-to-end tests
#   scripts/ctest-wine.sh -L win32               every platform test
# Build the Windows build with its tests first (make win32).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/gui-session.sh
velmora_start_gui_session || exit 1
velmora_keep_desktop || exit 1
ctest --preset win32 "$@"
