#!/usr/bin/env bash
# Runs every test: the native unit tests, then the Windows tests under Wine (platform and GUI)
# in the private prefix on a private Xvfb display, once more in an English locale for the
# tests labelled "locale", and ends with one summary line per run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/gui-session.sh

velmora_start_gui_session || exit 1
echo "GUI tests run on a private Xvfb display $DISPLAY"

summaries=()
status=0
run_ctest() {
  local name=$1; shift
  local log
  log=$(mktemp)
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1)
  summaries+=("$name: ${line:-ctest failed to run} (exit $rc)")
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
}

run_ctest "native" ctest --preset native
VELMORA_TEST_LOCALE=en_US.UTF-8 run_ctest "win32, English locale (code page 1252)" ctest --preset win32 -L '^(unit|e2e)$'
run_ctest "win32, Russian locale (code page 1251)" ctest --preset win32

echo
echo "== Summary"
printf '%s\n' "${summaries[@]}"
exit $status
