#!/usr/bin/env bash
# Runs every benchmark program and prints one table of ratios against their targets.
#
# A benchmark is a program bench/<name>/ builds as <name>_bench.exe (run under Wine, in the private
# test prefix on a private Xvfb display). It prints its details to stderr and, to stdout, one line
# per row of the table: name<TAB>measured<TAB>target, where lower is better: mostly the ratio of a
# measured time to its yardstick, or a size in the unit the row's name gives. A row passes when
# its measure is at most its target; a target of "-" marks a row shown only for reference. Exit
# status: 0 when every benchmark ran and every row with a target passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/gui-session.sh

shopt -s nullglob
programs=(build/win32/bin/*_bench.exe)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No benchmark programs in build/win32/bin; run make bench." >&2
  exit 1
fi
velmora_start_gui_session || exit 1

rows=()
status=0
for program in "${programs[@]}"; do
  name=$(basename "$program" _bench.exe)
  echo "== $name" >&2
  # The Windows run-time writes CR LF.
  if ! output=$(scripts/wine-run "$program" | tr -d '\r'); then
    rows+=("$name	-	-	did not run")
    status=1
    continue
  fi
  lines=$(printf '%s\n' "$output" | grep -E '^[^	]+	-?[0-9.]+	([0-9.]+|-)$' || true)
  if [ -z "$lines" ]; then
    rows+=("$name	-	-	no result")
    status=1
    continue
  fi
  while IFS=$'\t' read -r row ratio target; do
    if [ "$target" = - ]; then
      verdict=reference
    else
      verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "pass" : "fail" }')
      [ "$verdict" = pass ] || status=1
    fi
    rows+=("$row	$ratio	$target	$verdict")
  done <<<"$lines"
done

echo
printf '%-52s %8s %8s  %s\n' benchmark measured target result
for r in "${rows[@]}"; do
  IFS=$'\t' read -r row ratio target verdict <<<"$r"
  printf '%-52s %8s %8s  %s\n' "$row" "$ratio" "$target" "$verdict"
done
echo "load average (1, 5, 15 minutes): $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
