#!/bin/bash
# What waiting costs, side by side with a reference (ref.cpp: an ncursesw program that draws
# a clock line and sleeps until the next second), in tmux at 80 x 25 (xterm-256color):
# wake-ups and CPU while waiting, bytes per clock second, bytes for the "s" toggle, resident
# memory (before the first tone and on the menu 2 s after it), the time from a resize to the
# repaint, the first byte after start, LUMBRISK's star field, the window under Xvfb, and the
# web page in Chromium beside a static page (bench/page_cost.mjs; after scripts/web build).
# Three runs of each; prints medians with their ranges and the ratios to the reference.
# A benchmark, not a test: run it from the project folder after scripts/build.
#
#   bench/cost.sh [seconds per measure, default 10]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run="$root/build/run"
bin="$root/build/bench"
span="${1:-10}"
sock="tessivar-cost-$$-0"
panes=0
work="$(mktemp -d)"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
t() { tmux -L "$sock" "$@"; }
mkdir "$work/probe"
cp "$run/Table1bk.chm" "$run/ELMNT.PCL" "$work/"
cp "$run/Table1bk.chm" "$run/ELMNT.PCL" "$work/probe/"
ln -sf "$run/korvane" "$work/korvane"
first_byte() { (cd "$work/probe" && "$bin/tessivar-first-byte" "$1"); }

# In a fresh pane: starts $1, waits for the text $2, keeps the output in $work/out.
start() {
  t kill-server 2>/dev/null || true
  panes=$((panes + 1))
  sock="tessivar-cost-$$-$panes"  # a server of its own: the last one may still be ending
  : >"$work/out"
  t -f /dev/null new-session -d -s b -x 80 -y 25 -c "$work" "sleep 0.2; TERM=xterm-256color exec $1"
  t set -g status off
  t pipe-pane -t b -o "cat >> $work/out"
  until t capture-pane -p -t b | grep -q "$2"; do sleep 0.05; done
  sleep 1.5  # the menu's chirp and the sound device's closing behind it
  pid=$(pgrep -P "$(t display -p -t b '#{pane_pid}')" || t display -p -t b '#{pane_pid}')
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$1"/task/*/status | paste -sd+ | bc; }
rss() { awk '/^VmRSS/ {printf "%.1f\n", $2 / 1024}' "/proc/$1/status"; }
bytes() { stat -c %s "$work/out"; }

# Prints "wake-ups/s cpu% bytes/s rss-MB" of $pid over $span seconds.
waiting() {
  local w0 c0 b0 w1 c1 b1
  w0=$(wakeups "$pid"); c0=$(cpu_ticks "$pid"); b0=$(bytes)
  sleep "$span"
  w1=$(wakeups "$pid"); c1=$(cpu_ticks "$pid"); b1=$(bytes)
  awk -v w="$((w1 - w0))" -v c="$((c1 - c0))" -v b="$((b1 - b0))" -v s="$span" \
      -v hz="$(getconf CLK_TCK)" -v m="$(rss "$pid")" \
      'BEGIN { printf "%.1f %.3f %.0f %.1f\n", w / s, c / hz / s * 100, b / s, m }'
}

# The bytes for the "s" toggle on the main menu (two cells change): the least of three
# presses, as one may share its moment with a clock second.
toggle() {
  local b0 least=999999 n
  for n in 1 2 3; do
    b0=$(bytes)
    t send-keys -t b -l s
    sleep 0.2
    least=$(( $(bytes) - b0 < least ? $(bytes) - b0 : least ))
    sleep 0.35
  done
  echo "$least"
}

# Milliseconds from a resize of the pane to $1 x $2 until the program writes again (a repaint
# at once, or the next clock second).
resized() {
  sleep 1.2  # tmux holds back a resize that follows another within about a second
  local t0 b0
  b0=$(bytes)
  t0=$(date +%s%N)
  t resize-window -t b -x "$1" -y "$2"
  until [ "$(bytes)" -gt "$b0" ]; do sleep 0.001; done
  awk -v ns="$(( $(date +%s%N) - t0 ))" 'BEGIN { printf "%.1f\n", ns / 1e6 }'
}
resize() { { resized 60 20; resized 80 25; } | median | cut -d' ' -f1; }

median() { sort -g | awk '{v[NR]=$1} END { m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%s (%s-%s)", m, v[1], v[NR] }'; }
column() { awk -v c="$1" '{print $c}'; }

declare -A ref korvane
for i in 1 2 3; do
  start "$bin/tessivar-bench-ref" "ref:"
  echo "$(waiting) $(first_byte "$bin/tessivar-bench-ref") - $(resize)" >>"$work/ref.txt"
  start "$run/korvane" "The flashing brackets"
  credits_rss=$(rss "$pid")  # no tone has played yet
  t send-keys -t b -l x
  until t capture-pane -p -t b | grep -q "Beep Sounds are"; do sleep 0.05; done
  sleep 2
  echo "$(waiting) $(first_byte "$run/korvane") $(toggle) $(resize) $credits_rss" >>"$work/korvane.txt"
  # LUMBRISK's stars: bytes a second and write() calls, over 2 s of the 4 they twinkle.
  start "$run/lumbrisk" "Tessivar, Version"
  b0=$(bytes)
  writes=$(timeout 2 strace -qq -f -e trace=write -p "$pid" 2>&1 | grep -c 'write([0-9]*, "\\33' || true)
  echo "$(( ($(bytes) - b0) / 2 )) $(( writes / 2 ))" >>"$work/stars.txt"
done

window=""
if command -v Xvfb >/dev/null; then
  Xvfb :97 -screen 0 1024x768x24 >/dev/null 2>&1 & xvfb=$!
  sleep 1
  for i in 1 2 3; do
    mkdir "$work/window$i"
    cp "$run/Table1bk.chm" "$run/ELMNT.PCL" "$work/window$i/"
    (cd "$work/window$i" && DISPLAY=:97 SDL_AUDIODRIVER=dummy TESSIVAR_FRONTEND=window \
       exec "$run/korvane" >/dev/null 2>&1) &
    pid=$!
    sleep 5
    # No window manager: the window is given the focus for its key.
    DISPLAY=:97 xdotool search --sync --name Tessivar windowfocus --sync \
      key x >/dev/null 2>&1 || true
    sleep 3
    echo "$(waiting)" >>"$work/window.txt"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
fi

if [ -f "$root/build/site/index.html" ] && [ -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  node "$root/bench/page_cost.mjs" "$root/build/site" "$span" 3 >"$work/page.txt" || : >"$work/page.txt"
fi

r() { column "$2" <"$work/$1.txt" | median; }
ratio() { awk -v a="$(column "$2" <"$work/$1.txt" | sort -g | sed -n 2p)" -v b="$(column "$4" <"$work/$3.txt" | sort -g | sed -n 2p)" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }'; }
echo "| measure | ref | KORVANE | ratio |"
echo "| --- | --- | --- | --- |"
echo "| wake-ups per second while waiting | $(r ref 1) | $(r korvane 1) | $(ratio korvane 1 ref 1) |"
echo "| CPU while waiting (% of a core) | $(r ref 2) | $(r korvane 2) | $(ratio korvane 2 ref 2) |"
echo "| bytes per clock second | $(r ref 3) | $(r korvane 3) | $(ratio korvane 3 ref 3) |"
echo "| bytes for the \"s\" toggle | - | $(r korvane 6) | |"
echo "| resident memory before the first tone (MB) | | $(r korvane 8) | |"
echo "| resident memory while waiting, 2 s after the menu's tone (MB) | $(r ref 4) | $(r korvane 4) | $(ratio korvane 4 ref 4) |"
echo "| from a resize to the repaint (ms) | $(r ref 7) | $(r korvane 7) | $(ratio korvane 7 ref 7) |"
echo "| first byte after start (ms) | $(r ref 5) | $(r korvane 5) | $(ratio korvane 5 ref 5) |"
echo "| star field of LUMBRISK: bytes per second, write() calls per second | | $(r stars 1), $(r stars 2) | |"
if [ -s "$work/window.txt" ]; then
  echo "| window on its main menu (Xvfb): wake-ups/s, CPU %, MB | | $(r window 1), $(r window 2), $(r window 4) | |"
fi
if [ -s "$work/page.txt" ]; then
  echo "| the web page on its main menu, the sound resting (Chromium, software rendering): renderer CPU % | $(r page 2) | $(r page 1) | $(ratio page 1 page 2) |"
  echo "| the web page: the program's wake-ups per second | | $(r page 3) | |"
fi
