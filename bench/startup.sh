#!/usr/bin/env bash
# Start-up time: from starting the program to its main window mapped on an X
# server (Xvfb), over several starts, and its memory (RSS) a few seconds
# after; the same for an empty Qt Widgets window, the yardstick. The two take
# turns, start by start, so that both meet the machine as it is at the moment.
# Needs xvfb, xdotool (Debian packages).
#   xvfb-run -a bench/startup.sh [build/talfix] [starts] [build/bench/talfix_empty_window]
set -euo pipefail
program=${1:-build/talfix}
starts=${2:-21}
empty=${3:-build/bench/talfix_empty_window}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_CONFIG_HOME"
printf '[General]\nCOM=-1\n' > "$XDG_CONFIG_HOME/Talfix.conf"
declare -A times rss
start() { # program, window title pattern, first start?
  begin=$(date +%s%N)
  "$1" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  times[$1]+="$(((end - begin) / 1000000)) "
  if $3; then
    sleep 3
    rss[$1]=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
median() { printf '%s\n' ${times[$1]} | sort -n | sed -n "$((starts / 2 + 1))p"; }
report() {
  sorted=$(printf '%s\n' ${times[$1]} | sort -n)
  echo "$(basename "$1"): start-up to window shown, ms over $starts starts: min $(echo "$sorted" | head -1)," \
       "median $(median "$1"), max $(echo "$sorted" | tail -1); idle RSS ${rss[$1]} MB"
}
for ((i = 0; i < starts; i++)); do
  first=false; ((i == 0)) && first=true
  start "$empty" '^Leeres Fenster' $first
  start "$program" '^Talfix v\.1\.0' $first
done
report "$empty"
report "$program"
awk -v t="$(median "$program")" -v e="$(median "$empty")" -v r="${rss[$program]}" -v er="${rss[$empty]}" \
  'BEGIN { printf "ratio: start-up %.2f×, idle memory %.2f×\n", t / e, r / er }'
