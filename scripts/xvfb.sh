# Sourced: velmora_start_xvfb starts a private Xvfb on a free display, exports DISPLAY and
# remembers the server's pid in velmora_xvfb_pid; velmora_stop_xvfb ends it.
velmora_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      velmora_xvfb_pid=$!
      local i
      for i in $(seq 1 100); do
        if [ -e "/tmp/.X11-unix/X$n" ]; then
          export DISPLAY=":$n"
          return 0
        fi
        kill -0 "$velmora_xvfb_pid" 2>/dev/null || break
        sleep 0.05
      done
    fi
  done
  echo "Could not start Xvfb" >&2
  return 1
}

velmora_stop_xvfb() {
  if [ -n "${velmora_xvfb_pid:-}" ]; then
    kill "$velmora_xvfb_pid" 2>/dev/null || true
    wait "$velmora_xvfb_pid" 2>/dev/null || true
    velmora_xvfb_pid=
  fi
}
