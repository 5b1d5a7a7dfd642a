#!/usr/bin/env bash
# Start-up time: from starting the program to its main window mapped on an X
# server (Xvfb), over several starts. Needs xvfb, xdotool (Debian packages).
#   xvfb-run -a bench/startup.sh [build/talfix] [starts]
set -euo pipefail
program=${1:-build/talfix}
starts=${2:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_CONFIG_HOME"
printf '[General]\nCOM=-1\n' > "$XDG_CONFIG_HOME/Talfix.conf"
times=()
for ((i = 0; i < starts; i++)); do
  begin=$(date +%s%N)
  "$program" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Talfix v\.1\.0' >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  times+=($(((end - begin) / 1000000)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "start-up to window shown, ms over $starts starts: min $(echo "$sorted" | head -1)," \
     "median $(echo "$sorted" | sed -n "$((starts / 2 + 1))p"), max $(echo "$sorted" | tail -1)"
