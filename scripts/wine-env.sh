# Sourced by the scripts that run Windows programs for tests: the project's private Wine prefix
# inside the build tree, a Russian locale (code page 1251) unless a test asks for another, and
# no Wine debug chatter. The user's own prefix is never touched.
velmora_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A few tests ask for the second private prefix, a 64-bit one (VELMORA_WINEARCH=win64).
export WINEARCH="${VELMORA_WINEARCH:-win32}"
velmora_default_prefix=wineprefix
[ "$WINEARCH" = win64 ] && velmora_default_prefix=wineprefix64
export WINEPREFIX="${VELMORA_WINEPREFIX:-$velmora_root/build/$velmora_default_prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
velmora_locale="${VELMORA_TEST_LOCALE:-ru_RU.UTF-8}"
