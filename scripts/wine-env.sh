# Sourced by the scripts that run Windows programs for tests: the project's private Wine prefix
# inside the build tree, a Russian locale (code page 1251) unless a test asks for another, and
# no Wine debug chatter. The user's own prefix is never touched.
velmora_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A few tests ask for the second private prefix, a 64-bit one (VELMORA_WINEARCH=win64).
export WINEARCH="${VELMORA_WINEARCH:-win32}"
velmora_default_prefix=wineprefix
[ "$WINEARCH" = win64 ] && velmora_default_prefix=wineprefix64
export WINEPREFIX="${VELMORA_WINEPREFIX:-$velmora_root/build/$velmora_default_prefix}"
# A home folder of the prefix's own. Wine links a new prefix's Desktop, Documents and the rest to
# the home folder and keeps its font caches and desktop entries under it; with the user's home,
# a test's result would depend on what that person keeps there, and the tests would read and
# write far outside the tree they own. wine-prefix.sh creates it.
export HOME="$WINEPREFIX/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
velmora_locale="${VELMORA_TEST_LOCALE:-ru_RU.UTF-8}"
