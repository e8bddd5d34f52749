#!/bin/bash
# Measures, in tmux at 80 x 25, what a program of the build costs while it waits for a key:
# CPU time over 10 s, bytes sent to the terminal (a full screen, one key, each clock second)
# and the time from a key to its effect on the screen. Prints the figures; not a CI test.
#
#   bench/measure.sh [demo|korvane]     (default: demo; run from the project folder)
set -euo pipefail
what="${1:-demo}"
run="$(cd "$(dirname "$0")/.." && pwd)/build/run"
sock="tessivar-bench-$$"
out="$(mktemp)"
work="$(mktemp -d)"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$out" "$work"' EXIT
t() { tmux -L "$sock" "$@"; }

case "$what" in
  demo) cmd="$run/tessivar-demo"; ready="Your name?"; key="x"; changed="? x" ;;
  korvane) cp "$run/Table1bk.chm" "$run/ELMNT.PCL" "$work/"; cmd="$run/korvane";
           ready="Press any key"; key="x"; changed="Make your selection" ;;
  *) echo "usage: $0 [demo|korvane]"; exit 2 ;;
esac

t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$work" "sleep 0.3; exec $cmd"
t set -g status off
t pipe-pane -t b -o "cat >> $out"
until t capture-pane -p -t b | grep -q "$ready"; do sleep 0.05; done
sleep 0.5
full=$(stat -c %s "$out")
pid=$(pgrep -P "$(t display -p -t b '#{pane_pid}')" || t display -p -t b '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)

before=$(ticks); bytes0=$(stat -c %s "$out")
sleep 10
after=$(ticks); bytes1=$(stat -c %s "$out")
cpu=$(awk -v a="$before" -v b="$after" -v hz="$hz" 'BEGIN { printf "%.2f", (b - a) / hz / 10 * 100 }')
per_second=$(( (bytes1 - bytes0) / 10 ))

start=$(date +%s%N)
t send-keys -t b -l "$key"
until t capture-pane -p -t b | grep -q "$changed"; do :; done
end=$(date +%s%N)
sleep 0.3
key_bytes=$(( $(stat -c %s "$out") - bytes1 ))

echo "program:                     $what"
echo "CPU while waiting for a key: $cpu % of one core"
echo "bytes for the first screen:  $full"
echo "bytes per clock second:      $per_second"
echo "bytes for one key:           $key_bytes (includes a clock second or so)"
echo "key to screen:               $(( (end - start) / 1000000 )) ms (tmux polling included)"
