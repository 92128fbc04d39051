# Sourced by the scripts that run Windows programs in a window (tests, benchmarks): the private
# prefix, a private Xvfb display and one wineserver for the whole run, so no program pays Wine's
# start-up; all of it ended when the sourcing script exits.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

velmora_start_gui_session() {
  "$velmora_root/scripts/wine-prefix.sh" || return 1
  velmora_start_xvfb || return 1
  "$velmora_root/scripts/wine-session.sh" || return 1
  export VELMORA_WINE_SESSION=1
  trap velmora_stop_gui_session EXIT
}

# Brings Wine's desktop up once for the session and keeps it up (tests/support/desktop_keeper.cpp):
# otherwise every test that opens a window starts the desktop's process anew and its runner waits
# for that process to close. Needs the Windows build's test programs.
velmora_keep_desktop() {
  local keeper="$velmora_root/build/win32/bin/desktop_keeper.exe"
  [ -f "$keeper" ] || { echo "No $keeper; build the Windows tests first" >&2; return 1; }
  local ready
  ready=$(mktemp -u "$WINEPREFIX/.desktop-kept.XXXXXX")
  LC_ALL="$velmora_locale" wine "$keeper" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
  local keeper_pid=$!
  # Polls for the keeper's sign with a generous limit: a busy machine starts the desktop slowly.
  local deadline=$((SECONDS + 120))
  until [ -e "$ready" ]; do
    if ! kill -0 "$keeper_pid" 2>/dev/null; then
      echo "$keeper ended before Wine's desktop came up" >&2
      return 1
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "Wine's desktop did not come up within 120 s" >&2
      return 1
    fi
    sleep 0.1
  done
  rm -f "$ready"
}

velmora_stop_gui_session() {
  wineserver -k 2>/dev/null || true
  velmora_stop_xvfb
}
