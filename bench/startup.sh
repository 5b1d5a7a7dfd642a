#!/usr/bin/env bash
# Start-up time: from starting the program to its main window mapped on an X
# server (Xvfb), over several starts, and its memory (RSS) a few seconds
# after; the same for an empty Qt Widgets window, the yardstick, in the same
# run. Needs xvfb, xdotool (Debian packages).
#   xvfb-run -a bench/startup.sh [build/talfix] [starts] [build/bench/talfix_empty_window]
set -euo pipefail
program=${1:-build/talfix}
starts=${2:-10}
empty=${3:-build/bench/talfix_empty_window}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_CONFIG_HOME"
printf '[General]\nCOM=-1\n' > "$XDG_CONFIG_HOME/Talfix.conf"
measure() { # program, window title pattern
  local times=()
  for ((i = 0; i < starts; i++)); do
    begin=$(date +%s%N)
    "$1" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do sleep 0.005; done
    end=$(date +%s%N)
    times+=($(((end - begin) / 1000000)))
    if ((i == 0)); then
      sleep 3
      rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
    fi
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  median=$(echo "$sorted" | sed -n "$((starts / 2 + 1))p")
  echo "$(basename "$1"): start-up to window shown, ms over $starts starts: min $(echo "$sorted" | head -1)," \
       "median $median, max $(echo "$sorted" | tail -1); idle RSS $rss MB"
}
measure "$empty" '^Leeres Fenster'
empty_median=$median empty_rss=$rss
measure "$program" '^Talfix v\.1\.0'
awk -v t="$median" -v e="$empty_median" -v r="$rss" -v er="$empty_rss" \
  'BEGIN { printf "ratio: start-up %.2f×, idle memory %.2f×\n", t / e, r / er }'
