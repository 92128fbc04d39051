#!/usr/bin/env bash
# Runs every test: the native unit tests, and the Windows tests under Wine (platform, release and
# GUI) in a Russian locale and, for the tests labelled "unit" and "e2e", once more in an English
# locale; ends with one summary line per run.
#
# The runs go side by side. Each Wine run is a session of its own: its own private prefix, Xvfb
# display and wineserver, so that the scenarios that need the keyboard focus, the registry and the
# screen never share them with another run:
#   Russian, end-to-end scenarios   build/wineprefix-e2e
#   Russian, everything else        build/wineprefix (the platform, release, Firefox and WoW64 tests)
#   English, unit and end-to-end    build/wineprefix-en
# Every log goes to build/test-logs/ and is shown whole when its run ends. Every prefix is made in
# the Russian locale, as the tests' own prefix always was; a run in another locale only runs its
# programs in that locale.
#
# Builds both builds first (make native win32), while the prefixes are made.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
logs="$root/build/test-logs"
mkdir -p "$logs"

# One Wine session: runs ctest with the given arguments in the prefix and locale given.
#   wine_session <prefix folder name> <locale> <screenshot folder or ""> <ctest arguments...>
wine_session() {
  local prefix=$1 locale=$2 shots=$3
  shift 3
  export VELMORA_WINEPREFIX="$root/build/$prefix"
  export VELMORA_TEST_LOCALE=$locale
  if [ -n "$shots" ]; then export VELMORA_SCREENSHOT_FOLDER="Z:${shots//\//\\}"; fi
  . scripts/gui-session.sh
  velmora_start_gui_session || return 1
  velmora_keep_desktop || return 1
  echo "GUI tests run on a private Xvfb display $DISPLAY, in the prefix $WINEPREFIX"
  ctest "$@"
}

names=()
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null; done; exit 130' INT TERM
# start <name> <log file name> <command...>: runs the command in the background, its output to its log.
start() {
  local name=$1 log="$logs/$2.log"
  shift 2
  # Each run in a process group of its own, so that an interrupted test.sh can end all of it (a
  # session's wineserver and Xvfb go with the session's exit trap).
  set -m
  (
    begun=$SECONDS
    "$@"
    rc=$?
    echo $((SECONDS - begun)) >"$log.seconds"
    exit $rc
  ) >"$log" 2>&1 &
  pids+=($!)
  set +m
  names+=("$name|$log")
  echo "started: $name (log: ${log#"$root"/})"
}

# The Wine prefixes are made (the first time) while the two builds run; wine-prefix.sh is a no-op
# for a prefix that is ready. The 64-bit one is the prefix that tests/win64/run.sh uses.
prepare_prefix() {
  env -u VELMORA_TEST_LOCALE VELMORA_WINEPREFIX="$root/build/$1" ${2:+VELMORA_WINEARCH=$2} scripts/wine-prefix.sh
}
preparing=()
for prefix in wineprefix wineprefix-e2e wineprefix-en; do
  prepare_prefix "$prefix" &
  preparing+=($!)
done
prepare_prefix wineprefix64 win64 &
preparing+=($!)
# The native tests start as soon as their build is made, beside the Windows build.
make=${MAKE:-make}
$make --no-print-directory native || { wait "${preparing[@]}"; exit 1; }
start "native" native ctest --preset native
not_run=""
built=0
$make --no-print-directory win32 || built=1
prepared=0
for p in "${preparing[@]}"; do wait "$p" || prepared=1; done
if [ $built -ne 0 ]; then
  not_run="The Windows build failed: no Windows test ran"
elif [ $prepared -ne 0 ]; then
  not_run="A Wine test prefix could not be made: no Windows test ran"
else
  # CTest lists a Windows program's tests by running it (GoogleTest's discovery, at test time) and
  # writes the list into the build tree, where the runs below would all write it at once; listed
  # here once, they only read it.
  (
    . scripts/gui-session.sh
    velmora_start_gui_session && ctest --preset win32 -N >"$logs/discovery.log" 2>&1
  ) || { echo "Listing the Windows tests failed:" >&2; cat "$logs/discovery.log" >&2; }
  start "win32, Russian locale (code page 1251), end-to-end" win32-ru-e2e \
    wine_session wineprefix-e2e ru_RU.UTF-8 "" --preset win32 -L '^e2e$'
  start "win32, Russian locale (code page 1251), the rest" win32-ru \
    wine_session wineprefix ru_RU.UTF-8 "" --preset win32 -LE '^e2e$'
  start "win32, English locale (code page 1252)" win32-en \
    wine_session wineprefix-en en_US.UTF-8 "$root/build/win32/screenshots-en" --preset win32 -L '^(unit|e2e)$'
fi

summaries=()
status=0
# The two Russian runs together, as one run in that locale would count them.
ru_runs=0
ru_total=0
ru_failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]%%|*}
  log=${names[$i]#*|}
  wait "${pids[$i]}"
  rc=$?
  seconds=$(cat "$log.seconds" 2>/dev/null || echo "?")
  echo
  echo "== $name"
  cat "$log"
  line=$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1)
  summaries+=("$name: ${line:-ctest failed to run} (exit $rc, $seconds s)")
  [ "$rc" -eq 0 ] || status=1
  if [[ "$name" == *"Russian locale"* ]]; then
    if [[ "$line" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
      ru_runs=$((ru_runs + 1))
      ru_failed=$((ru_failed + BASH_REMATCH[1]))
      ru_total=$((ru_total + BASH_REMATCH[2]))
    fi
  fi
done
if [ $ru_runs -eq 2 ] && [ $ru_total -gt 0 ]; then
  # ctest's own reckoning: the share passed, rounded, and never 100% while a test failed.
  percent=$((((ru_total - ru_failed) * 200 + ru_total) / (ru_total * 2)))
  [ $ru_failed -gt 0 ] && [ $percent -gt 99 ] && percent=99
  summaries+=("win32, Russian locale (code page 1251), both runs: $percent% tests passed, $ru_failed tests failed out of $ru_total")
fi
if [ -n "$not_run" ]; then
  summaries+=("$not_run")
  status=1
fi

echo
echo "== Summary"
printf '%s\n' "${summaries[@]}"
exit $status
