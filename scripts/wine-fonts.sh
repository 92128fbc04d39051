#!/usr/bin/env bash
# Makes Wine's own fonts (Debian's fonts-wine: MS Sans Serif, Tahoma, Marlett for the caption
# buttons) visible in a prefix. This Wine looks for them only in the prefix's Windows\Fonts.
# Links only what is missing; never replaces a font the prefix already has.
#
# Wine's bold Tahoma (tahomabd.ttf) is left out: its letters have the regular face's strokes at
# every size, with wider spacing only, so bold text in Tahoma (the window's labels where MS Sans
# Serif has no size or no Cyrillic, Wine's own captions) would look regular, or mixed where the
# regular face's embedded bitmaps cover some letters. Without it Wine makes Tahoma bold from the
# regular face, as Windows does for a face without a bold file. A link to it that an earlier
# version of this script made goes.
set -euo pipefail
prefix=${1:?prefix}
fonts="$prefix/drive_c/windows/Fonts"
[ -d /usr/share/wine/fonts ] && [ -d "$fonts" ] || exit 0
left_out=(tahomabd.ttf)
for name in "${left_out[@]}"; do
  link="$fonts/$name"
  if [ -L "$link" ] && [ "$(readlink "$link")" = "/usr/share/wine/fonts/$name" ]; then rm -f "$link"; fi
done
for f in /usr/share/wine/fonts/*; do
  name=$(basename "$f")
  [[ " ${left_out[*]} " == *" $name "* ]] && continue
  [ -e "$fonts/$name" ] || ln -s "$f" "$fonts/"
done
