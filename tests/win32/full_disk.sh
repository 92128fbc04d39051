#!/usr/bin/env bash
# Runs the FullDisk suite of win32_tests on a disk that really fills up: a 512 KiB tmpfs mounted
# in the build tree for this run alone, which Wine reaches through its Z: drive. Mounting needs
# root and a machine that allows it; elsewhere the run is reported as skipped (exit 77), and the
# in-memory double's full-disk rows still run.
set -euo pipefail
tests_exe=${1:?win32_tests.exe}
root=$(cd "$(dirname "$0")/../.." && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then sudo="sudo -n"; else
    echo "skipped: mounting the small file system needs root"
    exit 77
  fi
fi
disk=$(mktemp -d "$root/build/full-disk.XXXXXX")
cleanup() {
  $sudo umount "$disk" 2>/dev/null || true
  rmdir "$disk" 2>/dev/null || true
}
trap cleanup EXIT
# A container without the right to mount (no CAP_SYS_ADMIN) cannot give us the small disk either.
if ! $sudo mount -t tmpfs -o size=512k,mode=1777 velmora-full-disk "$disk" 2>/dev/null; then
  echo "skipped: this machine does not let us mount the small file system"
  exit 77
fi
VELMORA_FULL_DISK_FOLDER="Z:${disk//\//\\}" "$root/scripts/wine-run" "$tests_exe" --gtest_filter='FullDisk.*'
