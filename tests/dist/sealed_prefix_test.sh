#!/usr/bin/env bash
# The test prefix is sealed from the machine around it: its user folders are real folders inside
# it and Wine's home is the prefix's own. A prefix left by an older build, whose folders link to the
# home folder, and a folder that Wine has linked again since, are sealed at the next start, and
# nothing behind those links is touched. The last part makes a prefix of its own in the temporary
# folder.
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Every user folder that Wine would link, in each user's profile of a prefix, is a real folder.
check_sealed() {
  local prefix=$1 profile name
  local links
  links=$(find "$prefix/drive_c/users" -type l)
  [ -z "$links" ] || fail "links in $prefix/drive_c/users: $links"
  for profile in "$prefix"/drive_c/users/*/; do
    [ "$(basename "$profile")" = Public ] && continue
    for name in Desktop Documents Downloads Music Pictures Videos AppData/Roaming/Microsoft/Windows/Templates; do
      [ -d "$profile$name" ] && [ ! -L "${profile}$name" ] || fail "$profile$name is not a real folder"
    done
  done
}

# The prefix the tests run in, and Wine's home inside it.
(
  . "$scripts/wine-env.sh"
  "$scripts/wine-prefix.sh" || fail "wine-prefix.sh failed"
  check_sealed "$WINEPREFIX"
  case "$(realpath "$HOME")/" in
    "$(realpath "$WINEPREFIX")"/*) ;;
    *) fail "Wine's home $HOME is not inside the prefix $WINEPREFIX" ;;
  esac
  exit $status
) || status=1

work=$(mktemp -d)
prefix="$work/prefix"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export VELMORA_WINEPREFIX="$prefix"
mkdir "$work/home"
echo "the user's own file" >"$work/home/keep.txt"

"$scripts/wine-prefix.sh" 2>/dev/null || fail "wine-prefix.sh could not make a prefix in $prefix"
check_sealed "$prefix"
profile=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)

# As an older build left it: links into the home folder and a stamp that names no recipe.
for name in Desktop Documents Music AppData/Roaming/Microsoft/Windows/Templates; do
  rmdir "$profile/$name" && ln -s "$work/home" "$profile/$name"
done
: >"$prefix/.velmora-ready"
"$scripts/wine-prefix.sh" 2>/dev/null || fail "wine-prefix.sh could not bring the older prefix up to date"
check_sealed "$prefix"
[ "$(cat "$work/home/keep.txt" 2>/dev/null)" = "the user's own file" ] || fail "sealing touched what a link led to"
[ -z "$(ls -A "$profile/Desktop")" ] || fail "the sealed Desktop is not empty: $(ls -A "$profile/Desktop")"
[ -s "$prefix/.velmora-ready" ] || fail "the stamp does not name the recipe after the update"

# A current prefix whose folder Wine has linked again.
rmdir "$profile/Pictures" && ln -s "$work/home" "$profile/Pictures"
"$scripts/wine-prefix.sh" 2>/dev/null || fail "wine-prefix.sh failed on a current prefix"
check_sealed "$prefix"
[ -f "$work/home/keep.txt" ] || fail "sealing again touched what the link led to"

[ $status -eq 0 ] && echo "sealed: the test prefix, an older build's prefix and a link made after sealing"
exit $status
