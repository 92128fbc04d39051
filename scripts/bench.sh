#!/usr/bin/env bash
# Runs every benchmark program and prints one table of ratios against their targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "No benchmarks yet."
