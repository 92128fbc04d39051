#!/usr/bin/env bash
# Seals a Wine prefix's user folders: every link under drive_c/users (Wine links Desktop,
# Documents, Downloads, Music, Pictures, Videos and Templates to the home folder or its XDG
# folders) becomes an empty real folder inside the prefix. Only the link itself goes: nothing is
# ever removed through it, so whatever it led to stays as it was.
set -euo pipefail
prefix=${1:?prefix}
users="$prefix/drive_c/users"
[ -d "$users" ] || { echo "wine-seal: $users is not a folder" >&2; exit 1; }
# find does not follow links, so it never lists what lies behind one.
while IFS= read -r -d '' link; do
  rm -f -- "$link"
  mkdir -- "$link"
done < <(find "$users" -type l -print0)
left=$(find "$users" -type l)
[ -z "$left" ] || { echo "wine-seal: links left in $users: $left" >&2; exit 1; }
