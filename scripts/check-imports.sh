#!/usr/bin/env bash
# Usage: check-imports.sh program.exe
# Succeeds when the program imports only DLLs that every supported Windows has in its system
# folder, Windows 7 SP1 being the oldest; otherwise names the others and fails. A static build is
# there so that nothing (libstdc++, libgcc, winpthread) has to be shipped beside the program. The
# list names each DLL exactly: no API set (api-ms-win-*, ext-ms-win-*), which Windows 7 lacks
# (or has only with a later update, as the universal C run-time's api-ms-win-crt-*).
set -euo pipefail
# objdump's headings are translated in other locales ("Имя DLL:" in Russian).
export LC_ALL=C
exe=$1
system_dlls='^(ntdll|kernel32|user32|gdi32|comctl32|advapi32|msvcrt|shell32|shlwapi|ole32|oleaut32|comdlg32|uxtheme|version)\.dll$'
imports=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$imports" ]; then
  echo "$exe: objdump lists no imported DLLs" >&2
  exit 1
fi
foreign=$(printf '%s\n' "$imports" | grep -Evi "$system_dlls" || true)
if [ -n "$foreign" ]; then
  echo "$exe imports DLLs that are not part of Windows 7 SP1:" $foreign >&2
  exit 1
fi
echo $imports
