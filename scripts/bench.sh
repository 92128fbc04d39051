#!/usr/bin/env bash
# Runs every benchmark program and prints one table of ratios against their targets. Each
# program (build/win32/bin/*_bench.exe) prints its details and one "ROW|name|measured|target"
# line per benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh
scripts/wine-prefix.sh

shopt -s nullglob
programs=(build/win32/bin/*_bench.exe)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No benchmarks built."
  exit 0
fi

rows=()
status=0
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  if ! output=$(scripts/wine-run "$program"); then
    echo "$output"
    echo "$(basename "$program") failed"
    status=1
    continue
  fi
  grep -v '^ROW|' <<<"$output" || true
  while IFS= read -r row; do rows+=("${row#ROW|}"); done < <(grep '^ROW|' <<<"$output")
done

echo
printf '%-45s %-40s %s\n' "Benchmark" "Measured" "Target"
for row in "${rows[@]}"; do
  IFS='|' read -r name measured target <<<"$row"
  printf '%-45s %-40s %s\n' "$name" "$measured" "$target"
done
exit $status
