#!/usr/bin/env bash
# Makes Wine's own fonts (Debian's fonts-wine: MS Sans Serif, Tahoma, Marlett for the caption
# buttons) visible in a prefix. This Wine looks for them only in the prefix's Windows\Fonts.
# Links only what is missing; never replaces a font the prefix already has.
set -euo pipefail
prefix=${1:?prefix}
fonts="$prefix/drive_c/windows/Fonts"
[ -d /usr/share/wine/fonts ] && [ -d "$fonts" ] || exit 0
for f in /usr/share/wine/fonts/*; do
  [ -e "$fonts/$(basename "$f")" ] || ln -s "$f" "$fonts/"
done
