#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix of its own, a copy of the
# prepared one ($WINEPREFIX): its registry (the settings), journal and
# documents are its own, as each test's home is on Linux. Its exit code is
# the program's. TALFIX_WINE_COM9 names a Unix device for COM9 (the
# prepared prefix has it, like COM1 to COM16, lead to /dev/null).
set -uo pipefail
template=${WINEPREFIX:-$HOME/.wine}
template=${template%/}

remove_prefix() { # prefix
  WINEPREFIX=$1 /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$1"
}

# A copy left by a run that was killed outright (CTest's time-out sends
# SIGKILL, which no trap sees) goes with the next run: its owner is gone.
for stale in "$template"-run.*; do
  [ -d "$stale" ] || continue
  owner=${stale##*-run.}
  kill -0 "$owner" 2>/dev/null || remove_prefix "$stale"
done

own=$template-run.$$ # beside it: links need the same disk
trap 'remove_prefix "$own"' EXIT
trap 'exit 143' TERM INT HUP
# Linked, not copied, apart from the registry: the system's DLLs are only read.
mkdir "$own"
cp -al "$template/." "$own/"
for reg in "$own"/*.reg; do cp --remove-destination "$template/${reg##*/}" "$reg"; done
[ -z "${TALFIX_WINE_COM9:-}" ] ||
  sed -i "s|^\"COM9\"=\"/dev/null\"$|\"COM9\"=\"$TALFIX_WINE_COM9\"|" "$own/system.reg"
WINEPREFIX=$own /usr/lib/wine/wine64 "$@" &
wait $!
