#!/usr/bin/env bash
# Runs a Windows test under Wine with COM9 a pseudo-terminal whose modem lines
# the fakemodem, preloaded into Wine, answers from a file the test writes.
# Wine reads the lines of a waiting WaitCommEvent every millisecond.
# Arguments: the wrapper that runs Windows programs, the test, its arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$dir"' EXIT
cc -shared -fPIC -O2 -o "$dir/libfakemodem.so" "$here/fakemodem.c" -ldl
# The pty's other side stays open as long as the test runs.
python3 -c 'import os, pty, sys, time
master, slave = pty.openpty()
print(os.ttyname(slave), flush=True)
time.sleep(3600)' >"$dir/pty" &
holder=$!
for _ in $(seq 50); do [ -s "$dir/pty" ] && break; sleep 0.1; done
head -c 64 /dev/zero >"$dir/lines" # all lines off
export FAKEMODEM_CONTROL=$dir/lines TALFIX_WINE_COM9=$(cat "$dir/pty") LD_PRELOAD=$dir/libfakemodem.so
"$@"
