#!/usr/bin/env bash
# Runs every benchmark program and prints one table of ratios against their targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh
scripts/wine-prefix.sh
bin=build/win32/bin
# Each benchmark program prints its own row: name, ratio (ours over the reference), target.
printf '%-12s %8s %8s\n' name ratio target
scripts/wine-run "$bin/bench_cookies.exe" | tr -d '\r'
