#!/usr/bin/env bash
# Starts velmora.exe under Wine in the user's own prefix (WINEPREFIX or Wine's default), where
# the browsers live, in the Russian locale where the system has it (Wine's question boxes and
# window menu then speak Russian, and pick the faces with Cyrillic letters in bold too). With no
# display it starts a private Xvfb, where Wine draws the window frame itself (there is no window
# manager), takes a screenshot of the window and ends the program, since nobody could use it there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build/win32/bin/velmora.exe"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
caption="Velmora by Drovik v1.5(alpha)"
if LC_ALL=C locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  export LC_ALL=ru_RU.UTF-8
else
  echo "The locale ru_RU.UTF-8 is missing: Wine's boxes follow the current locale" >&2
fi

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
# No window manager draws a frame on this display: Wine draws its own (caption, close box), for
# velmora.exe alone (its AppDefaults key), and only while this run lasts; values the user had
# there come back afterwards.
x11_key='HKCU\Software\Wine\AppDefaults\velmora.exe\X11 Driver'
saved_x11=()
for value in Decorated Managed; do
  old=$(wine reg query "$x11_key" /v "$value" </dev/null 2>/dev/null | tr -d '\r' |
    awk -v v="$value" '$1 == v && $2 == "REG_SZ" {print $3}' || true)
  saved_x11+=("$value=$old")
  wine reg add "$x11_key" /v "$value" /d N /f </dev/null >/dev/null 2>&1
done
restore_x11() {
  for entry in "${saved_x11[@]}"; do
    value=${entry%%=*} old=${entry#*=}
    if [ -n "$old" ]; then
      wine reg add "$x11_key" /v "$value" /d "$old" /f </dev/null >/dev/null 2>&1 || true
    else
      wine reg delete "$x11_key" /v "$value" /f </dev/null >/dev/null 2>&1 || true
    fi
  done
}
trap 'restore_x11; velmora_stop_xvfb' EXIT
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
