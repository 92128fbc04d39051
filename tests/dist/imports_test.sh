#!/usr/bin/env bash
# Usage: imports_test.sh static.exe dynamic.exe api-set.exe
# The release's import check passes the statically linked velmora.exe and refuses a program that
# needs the compiler's run-time DLLs, naming them, and one that imports an API set
# (api-ms-win-*.dll), which Windows 7 lacks; in the locale of the program's users too, where
# objdump's headings are translated.
set -uo pipefail
check="$(dirname "$0")/../../scripts/check-imports.sh"
static=$1 dynamic=$2 apiset=$3
status=0
for locale in C ru_RU.UTF-8; do
  if ! out=$(LC_ALL=$locale "$check" "$static" 2>&1); then
    echo "FAIL: in the locale $locale the check refuses the static program: $out"
    status=1
  fi
done
# refused <program> <DLL it must name> <what it imports>: the check refuses it, naming the DLL; the
# refusal in $refusal.
refused() {
  if refusal=$(LC_ALL=ru_RU.UTF-8 "$check" "$1" 2>&1); then
    echo "FAIL: the check passes a program that imports $3: $refusal"
    status=1
  elif ! grep -qiF "$2" <<<"$refusal"; then
    echo "FAIL: the refusal does not name $2: $refusal"
    status=1
  fi
}
refused "$dynamic" libstdc++-6.dll "the compiler's run-time DLLs"
out=$refusal
refused "$apiset" api-ms-win-core-synch-l1-2-0.dll "an API set"
[ $status -eq 0 ] && echo "import check: passes the static program, refuses the dynamic one ($out)" \
  "and the one with an API set ($refusal)"
exit $status
