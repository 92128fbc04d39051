# Sourced: velmora_start_xvfb starts a private Xvfb on a display it chooses itself (so parallel
# runs never race for one), exports DISPLAY and remembers the pid; velmora_stop_xvfb ends it.
#
# The display takes only clients that hold its own cookie (exported in XAUTHORITY). Xvfb hands a
# display number on as soon as the server that had it ends, so a Wine program that outlives its
# run (an interrupted session's test still starting velmora.exe) would otherwise open its windows
# on whichever run's display has the number now, and take the X focus from that run's window;
# Wine's X11 driver then cancels the window's open menu and gives the foreground to the desktop.
# With the cookie it cannot connect at all.
velmora_start_xvfb() {
  local fifo cookie
  velmora_xauthority=$(mktemp "${TMPDIR:-/tmp}/velmora-xauth.XXXXXX")
  cookie=$(mcookie) || return 1
  # The server accepts every cookie its file holds, whatever display an entry names; the client
  # entry for the display chosen is added once the number is known.
  xauth -q -f "$velmora_xauthority" add :0 MIT-MAGIC-COOKIE-1 "$cookie" || return 1
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -auth "$velmora_xauthority" -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
    >/dev/null 2>&1 &
  velmora_xvfb_pid=$!
  local n=""
  read -r -t 30 n <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "Could not start Xvfb" >&2
    return 1
  fi
  xauth -q -f "$velmora_xauthority" add ":$n" MIT-MAGIC-COOKIE-1 "$cookie" || return 1
  export XAUTHORITY="$velmora_xauthority"
  export DISPLAY=":$n"
}

velmora_stop_xvfb() {
  if [ -n "${velmora_xvfb_pid:-}" ]; then
    kill "$velmora_xvfb_pid" 2>/dev/null || true
    wait "$velmora_xvfb_pid" 2>/dev/null || true
    velmora_xvfb_pid=
  fi
  if [ -n "${velmora_xauthority:-}" ]; then
    rm -f "$velmora_xauthority"
    velmora_xauthority=
  fi
}
