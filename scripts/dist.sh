#!/usr/bin/env bash
# Builds what a Windows user downloads, in dist/: velmora.exe (release build, stripped, needing
# no DLL beyond the system's), the portable zip with Readme.txt and the licence, and the NSIS
# installer. Fails, leaving no artifact in dist/, when the build fails or the executable imports a
# DLL that a bare Windows does not have (scripts/check-imports.sh). VELMORA_DIST_DIR names another
# folder for the artifacts: the release tests build theirs inside the build tree.
#
# Reproducible: one commit gives the same bytes in any folder, at any time, for any user. The only
# time in the artifacts is SOURCE_DATE_EPOCH (by default the commit's time): the executable's
# header stamp, and every file's time in the zip and the installer. Prints each artifact's SHA-256.
#
# Signed with Authenticode when VELMORA_SIGN_PKCS12 names a PKCS#12 file (certificate and key)
# and VELMORA_SIGN_PASSWORD_FILE the file holding its password (scripts/sign.sh; the password
# never goes on a command line): velmora.exe, the uninstaller inside the installer and the
# installer itself; the zip and the installer hold the signed velmora.exe. VELMORA_SIGN_TIMESTAMP_URL
# adds a time stamp from that server (network); without it, nothing leaves the machine. A signature
# holds the time it was made, so signed files differ from run to run: the script then builds the
# unsigned release too and prints its SHA-256 as well, which a reproducible build of the commit
# gives byte for byte.
set -euo pipefail
# Tools' output is read and their messages are shown in one language, and file names are UTF-8
# (makensis refuses a name it cannot convert, such as a Cyrillic folder, in the C locale); time is
# UTC for the zip, which stores local times; the files get the same permissions whatever the
# user's umask.
export LC_ALL=C.UTF-8 TZ=UTC
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "dist: not a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2; exit 1; }
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || { echo "dist: SOURCE_DATE_EPOCH is not a number of seconds" >&2; exit 1; }
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^project(Velmora VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "dist: no version in CMakeLists.txt" >&2; exit 1; }
# The resource script states the version for Windows; it must not drift from the build's.
if ! grep -q "VALUE \"ProductVersion\", \"$version\"" src/app/velmora.rc ||
   ! grep -q "^FILEVERSION ${version//./, }, 0\$" src/app/velmora.rc; then
  echo "dist: src/app/velmora.rc does not state version $version" >&2
  exit 1
fi

# Both signing variables, or neither; a file they name that cannot be read fails before the build.
signing=0
if [ -n "${VELMORA_SIGN_PKCS12:-}" ] || [ -n "${VELMORA_SIGN_PASSWORD_FILE:-}" ]; then
  for variable in VELMORA_SIGN_PKCS12 VELMORA_SIGN_PASSWORD_FILE; do
    if [ -z "${!variable:-}" ] || [ ! -f "${!variable}" ] || [ ! -r "${!variable}" ]; then
      echo "dist: signing needs VELMORA_SIGN_PKCS12 and VELMORA_SIGN_PASSWORD_FILE, each naming a readable file;" \
        "$variable names none" >&2
      exit 1
    fi
    export "$variable=$(realpath "${!variable}")"
  done
  command -v osslsigncode >/dev/null || { echo "dist: signing needs osslsigncode (scripts/install-deps.sh dist)" >&2; exit 1; }
  signing=1
fi

# A failed run leaves no artifact, not even the last run's, which would pass for this one's.
dist="${VELMORA_DIST_DIR:-$root/dist}"
exe="$dist/velmora.exe"
zipfile="$dist/velmora-$version-portable.zip"
setup="$dist/velmora-$version-setup.exe"
mkdir -p "$dist"
rm -f "$exe" "$zipfile" "$setup"

# Quiet when all goes well; the whole build log when it does not.
log=$(mktemp)
if ! { [ -f build/win32-release/build.ninja ] || cmake --preset win32-release; } >"$log" 2>&1 ||
   ! cmake --build --preset win32-release --target velmora >>"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/unsigned"
# strip writes SOURCE_DATE_EPOCH as the header's time stamp and computes the header's checksum.
i686-w64-mingw32-strip -o "$work/unsigned/velmora.exe" build/win32-release/bin/velmora.exe

imports=$(scripts/check-imports.sh "$work/unsigned/velmora.exe")

# package <folder> [makensis options...]: the portable zip and the installer around
# <folder>/velmora.exe, in that folder.
package() {
  local out=$1
  shift
  # The text files in Windows line endings, since Notepad before Windows 10 shows LF as one line;
  # the readme in UTF-8 with a byte order mark, without which Notepad before Windows 10 reads it
  # in the system's code page and garbles the Cyrillic.
  local payload="$out/payload"
  mkdir "$payload"
  cp "$out/velmora.exe" "$payload/velmora.exe"
  { printf '\357\273\277'; sed 's/$/\r/' docs/Readme.txt; } >"$payload/Readme.txt"
  sed 's/$/\r/' LICENSE >"$payload/LICENSE"
  # One time and one mode on every file, which the zip and the installer store; the zip in a
  # fixed order with no extra fields (no Unix owner or times).
  chmod 644 "$payload"/*
  touch -d "@$SOURCE_DATE_EPOCH" "$payload"/*
  (cd "$payload" && zip -q -X -9 "$out/portable.zip" velmora.exe Readme.txt LICENSE)
  makensis -V2 -INPUTCHARSET UTF8 "$@" \
    -DVERSION="$version" -DPAYLOAD="$payload" -DICON="$root/src/app/velmora.ico" -DOUTFILE="$out/setup.exe" \
    installer/velmora.nsi >"$out/makensis.log" 2>&1 || { cat "$out/makensis.log" >&2; return 1; }
}

package "$work/unsigned"
release="$work/unsigned"
if [ $signing -eq 1 ]; then
  mkdir "$work/signed"
  cp "$work/unsigned/velmora.exe" "$work/signed/velmora.exe"
  scripts/sign.sh "$work/signed/velmora.exe"
  package "$work/signed" -DSIGN="bash \"$root/scripts/sign.sh\""
  scripts/sign.sh "$work/signed/setup.exe"
  release="$work/signed"
fi

mv "$release/velmora.exe" "$exe"
mv "$release/portable.zip" "$zipfile"
mv "$release/setup.exe" "$setup"
# sizes_and_hashes <file> <name>...: one line for each, as the release lists them.
sizes_and_hashes() {
  while [ $# -gt 0 ]; do
    printf '  %-28s %9d bytes  SHA-256 %s\n' "$2" "$(stat -c %s "$1")" "$(sha256sum "$1" | cut -d' ' -f1)"
    shift 2
  done
}
signed=""
[ $signing -eq 1 ] && signed=", signed"
printf 'Built in %s (version %s%s; velmora.exe imports %s):\n' "$dist" "$version" "$signed" "$(echo $imports | tr ' ' ',')"
sizes_and_hashes "$exe" "$(basename "$exe")" "$zipfile" "$(basename "$zipfile")" "$setup" "$(basename "$setup")"
if [ $signing -eq 1 ]; then
  echo "Unsigned, as a reproducible build of this commit gives them:"
  sizes_and_hashes "$work/unsigned/velmora.exe" "$(basename "$exe")" "$work/unsigned/portable.zip" \
    "$(basename "$zipfile")" "$work/unsigned/setup.exe" "$(basename "$setup")"
fi
