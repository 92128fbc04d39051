#!/usr/bin/env bash
# Usage: install-deps.sh [run|dist|test]
# Installs the Debian packages that one task needs: `run` what building and starting Velmora
# under Wine needs (make run), `dist` what building the release needs (make dist), `test`
# (the default) everything, for make test. Idempotent: when everything is present it prints
# nothing and returns at once.
set -euo pipefail
# dpkg's and locale's output is read below.
export LC_ALL=C

build=(cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686)
run=(wine wine32:i386 fonts-wine xvfb xauth x11-utils imagemagick)
# osslsigncode: make dist signs the release with Authenticode when it is given a certificate.
dist=(zip nsis git osslsigncode)
# openssl: the signing test makes a certificate of its own.
test=(build-essential googletest locales clang libclang-rt-14-dev wine64 firefox-esr python3 openssl)
need_locales=0
case "${1:-test}" in
  run) packages=("${build[@]}" "${run[@]}") ;;
  dist) packages=("${build[@]}" "${dist[@]}") ;;
  test) packages=("${build[@]}" "${run[@]}" "${dist[@]}" "${test[@]}"); need_locales=1 ;;
  *) echo "usage: install-deps.sh [run|dist|test]" >&2; exit 2 ;;
esac

missing=()
# wine32:i386 is only installable once the i386 architecture is known to dpkg.
need_i386=0
if [[ " ${packages[*]} " == *" wine32:i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
# The tests run Wine in these locales; one that the C library does not know falls back to C,
# which makes Wine's code page 1252 and its file names ASCII only.
missing_locales=()
if [ $need_locales -eq 1 ]; then
  for l in ru_RU en_US; do
    locale -a 2>/dev/null | grep -qix "$l.utf8" || missing_locales+=("$l")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ $need_i386 -eq 1 ]; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "Packages installed."
fi
for l in "${missing_locales[@]}"; do
  echo "Generating the locale $l.UTF-8"
  $sudo localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
