#!/usr/bin/env bash
# Creates the private test prefix once and reuses it; safe to call from parallel test runs.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
stamp="$WINEPREFIX/.velmora-ready"
[ -f "$stamp" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$stamp" ] && exit 0
echo "Creating the Wine test prefix $WINEPREFIX" >&2
LC_ALL="$velmora_locale" wineboot -i >/dev/null 2>&1
# Wine draws the window frames itself, as Windows does: the tests run with no window manager,
# and the window and client rectangles must be those of a real Windows frame.
LC_ALL="$velmora_locale" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
# Unmanaged windows: with no window manager, Wine would otherwise wait two seconds for one each
# time a captioned window (a dialog, a message box) is hidden.
LC_ALL="$velmora_locale" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$(dirname "$0")/wine-fonts.sh" "$WINEPREFIX"
wineserver -w
touch "$stamp"
