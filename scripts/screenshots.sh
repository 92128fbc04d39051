#!/usr/bin/env bash
# Takes the pictures of the real window for the README: runs the screenshot scenarios (private
# prefix, private Xvfb) and copies build/win32/screenshots/*.png into docs/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh
. scripts/xvfb.sh
scripts/wine-prefix.sh
velmora_start_xvfb
scripts/wine-session.sh
export VELMORA_WINE_SESSION=1
trap 'wineserver -k 2>/dev/null || true; velmora_stop_xvfb' EXIT
rm -f build/win32/screenshots/*.png
ctest --preset win32 -L e2e -R '^Screenshots\.' --output-on-failure
mkdir -p docs/screenshots
for shot in build/win32/screenshots/*.png; do
  # The driver writes stored (uncompressed) PNGs; ImageMagick packs them for the repository.
  convert "$shot" -strip "docs/screenshots/$(basename "$shot")"
done
ls -l docs/screenshots/*.png
