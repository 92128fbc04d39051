#!/usr/bin/env bash
# Usage: sign.sh program.exe
# Signs a Windows program in place with Authenticode (SHA-256), with the certificate and key of
# the PKCS#12 file that VELMORA_SIGN_PKCS12 names. osslsigncode reads the file's password itself
# from the file that VELMORA_SIGN_PASSWORD_FILE names (its first line): the password is never on a
# command line, where every user of the machine sees it (ps), nor in the environment.
# VELMORA_SIGN_TIMESTAMP_URL, when set, names an RFC 3161 time-stamping server, which makes the
# signature outlive the certificate and needs the network; unset, nothing leaves the machine.
# Quiet when it succeeds; otherwise shows osslsigncode's messages and leaves the file as it was.
set -euo pipefail
export LC_ALL=C
file=$1
: "${VELMORA_SIGN_PKCS12:?names the PKCS#12 file to sign with}"
: "${VELMORA_SIGN_PASSWORD_FILE:?names the file holding its password}"
# The signed copy is written into a folder of this run's own, where no other user can put a
# link in its way (makensis hands over an uninstaller in the shared temporary folder).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
signed="$scratch/signed.exe"
options=(sign -pkcs12 "$VELMORA_SIGN_PKCS12" -readpass "$VELMORA_SIGN_PASSWORD_FILE" -h sha256 -n Velmora)
if [ -n "${VELMORA_SIGN_TIMESTAMP_URL:-}" ]; then options+=(-ts "$VELMORA_SIGN_TIMESTAMP_URL"); fi
if ! log=$(osslsigncode "${options[@]}" -in "$file" -out "$signed" 2>&1); then
  echo "sign: cannot sign $(basename "$file"):" >&2
  printf '%s\n' "$log" >&2
  exit 1
fi
# Written over the unsigned file, which keeps its permissions.
cp -f "$signed" "$file"
