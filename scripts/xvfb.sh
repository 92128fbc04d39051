# Sourced: velmora_start_xvfb starts a private Xvfb on a display it chooses itself (so parallel
# runs never race for one), exports DISPLAY and remembers the pid; velmora_stop_xvfb ends it.
velmora_start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  velmora_xvfb_pid=$!
  local n=""
  read -r -t 30 n <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "Could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$n"
}

velmora_stop_xvfb() {
  if [ -n "${velmora_xvfb_pid:-}" ]; then
    kill "$velmora_xvfb_pid" 2>/dev/null || true
    wait "$velmora_xvfb_pid" 2>/dev/null || true
    velmora_xvfb_pid=
  fi
}
