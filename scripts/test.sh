#!/usr/bin/env bash
# Runs every test: the native unit tests, then the Windows tests under Wine (platform and GUI)
# in the private prefix on a private Xvfb display, once more in an English locale for the
# tests labelled "locale", and ends with one summary line per run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh
. scripts/xvfb.sh

scripts/wine-prefix.sh || exit 1
velmora_start_xvfb || exit 1
echo "GUI tests run on a private Xvfb display $DISPLAY"
# One wineserver for the whole run, so no test program pays Wine's start-up.
scripts/wine-session.sh || exit 1
export VELMORA_WINE_SESSION=1
cleanup() {
  wineserver -k 2>/dev/null || true
  velmora_stop_xvfb
}
trap cleanup EXIT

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
