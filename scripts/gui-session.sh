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

velmora_stop_gui_session() {
  wineserver -k 2>/dev/null || true
  velmora_stop_xvfb
}
