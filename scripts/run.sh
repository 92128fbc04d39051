#!/usr/bin/env bash
# Starts velmora.exe under Wine in the user's own prefix (WINEPREFIX or Wine's default), where
# the browsers live. With no display it starts a private Xvfb, takes a screenshot of the window
# and ends the program, since nobody could use it there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build/win32/bin/velmora.exe"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
caption="Velmora by Drovik v1.5(alpha)"

prefix="${WINEPREFIX:-$HOME/.wine}"
ensure_prefix() {
  if [ ! -d "$prefix/drive_c/windows" ]; then
    echo "Creating the Wine prefix $prefix"
    wineboot -i </dev/null >/dev/null 2>&1
  fi
  "$root/scripts/wine-fonts.sh" "$prefix"
}

if [ -n "${DISPLAY:-}" ]; then
  ensure_prefix
  exec wine "$exe"
fi

. "$root/scripts/xvfb.sh"
velmora_start_xvfb
trap velmora_stop_xvfb EXIT
shot="$root/build/velmora-screenshot.png"
echo "No display: Velmora runs on a private Xvfb display $DISPLAY; its screenshot goes to $shot"
ensure_prefix
# Wine's background services must not hold our output open after we are done.
wine "$exe" </dev/null >/dev/null 2>&1 &
# The wine command becomes the program's own process; it alone is ended, never another Velmora
# started from this build.
velmora_pid=$!
stop_velmora() {
  kill "$velmora_pid" 2>/dev/null || true
  wait "$velmora_pid" 2>/dev/null || true
}
id=""
for _ in $(seq 1 600); do
  kill -0 "$velmora_pid" 2>/dev/null || { echo "Velmora ended before its window appeared" >&2; exit 1; }
  id=$(LC_ALL=C xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"" | awk "{print \$1}" | head -n 1 || true)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "The window did not appear within a minute" >&2; stop_velmora; exit 1; }
sleep 1  # let the window paint
import -window "$id" "$shot"
echo "Screenshot written: $shot"
stop_velmora
