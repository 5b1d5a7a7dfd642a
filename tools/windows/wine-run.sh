#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix of its own, a copy of the
# prepared one ($WINEPREFIX): its registry (the settings), journal and
# documents are its own, as each test's home is on Linux. Its exit code is
# the program's. TALFIX_WINE_COM9 names a Unix device for COM9 (the
# prepared prefix has it, like COM1 to COM16, lead to /dev/null).
set -uo pipefail
template=${WINEPREFIX:-$HOME/.wine}
own=$(mktemp -d "${template%/}-run.XXXXXX") # beside it: links need the same disk
# Linked, not copied, apart from the registry: the system's DLLs are only read.
cp -al "$template/." "$own/"
for reg in "$own"/*.reg; do cp --remove-destination "$template/${reg##*/}" "$reg"; done
[ -z "${TALFIX_WINE_COM9:-}" ] ||
  sed -i "s|^\"COM9\"=\"/dev/null\"$|\"COM9\"=\"$TALFIX_WINE_COM9\"|" "$own/system.reg"
WINEPREFIX=$own /usr/lib/wine/wine64 "$@"
code=$?
WINEPREFIX=$own /usr/lib/wine/wineserver -k 2>/dev/null
rm -rf "$own"
exit $code
