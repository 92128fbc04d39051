#!/usr/bin/env bash
# Creates the private test prefix once and reuses it; safe to call from parallel test runs.
# The prefix is sealed from the machine around it: its user folders are real folders inside it,
# and Wine's home is the prefix's own (wine-env.sh). The stamp names the recipe and the Wine that
# made the prefix; a prefix made by another (an older build's, linked to the user's home, or one
# from before a Wine upgrade) is brought up to date and sealed before any test uses it.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
stamp="$WINEPREFIX/.velmora-ready"
recipe="sealed user folders; fonts without Wine's bold Tahoma; $(wine --version 2>/dev/null || echo 'wine missing')"
current() { [ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ] && [ -d "$HOME" ]; }
# Wine links a user folder again when it finds it missing; such a link is sealed at the next start.
sealed() { [ -z "$(find "$WINEPREFIX/drive_c/users" -type l -print -quit 2>/dev/null)" ]; }
current && sealed && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
current && sealed && exit 0
if ! current; then
  mkdir -p "$HOME"
  if [ -f "$WINEPREFIX/system.reg" ]; then
    echo "Updating and sealing the Wine test prefix $WINEPREFIX" >&2
    LC_ALL="$velmora_locale" wineboot -u >/dev/null 2>&1
  else
    echo "Creating the Wine test prefix $WINEPREFIX" >&2
    LC_ALL="$velmora_locale" wineboot -i >/dev/null 2>&1
  fi
  # Wine draws the window frames itself, as Windows does: the tests run with no window manager,
  # and the window and client rectangles must be those of a real Windows frame.
  LC_ALL="$velmora_locale" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  # Unmanaged windows: with no window manager, Wine would otherwise wait two seconds for one each
  # time a captioned window (a dialog, a message box) is hidden.
  LC_ALL="$velmora_locale" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  "$(dirname "$0")/wine-fonts.sh" "$WINEPREFIX"
  wineserver -w
fi
"$(dirname "$0")/wine-seal.sh" "$WINEPREFIX"
echo "$recipe" >"$stamp"
