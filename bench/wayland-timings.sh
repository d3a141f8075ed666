#!/usr/bin/env bash
# The Wayland capture and memory of Pixelmoth on a private headless sway (pixman renderer, as the
# end-to-end tests start it), side by side with their references in one run.
#
# Usage: bench/wayland-timings.sh [BUILD_DIR] [RUNS]     (defaults: build 5)
#   SIZE=3840x2160        the output's mode
#   PIXELMOTH=PATH        the program to measure (default BUILD_DIR/pixelmoth)
#   PIXELMOTH_BENCH=PATH  the benchmark program (default BUILD_DIR/bench/pixelmoth_bench)
#   DRAGS=N               also N pointer moves per run over the preview, the button held
#                         (pixelmoth_wayland_drag_probe), against N frames of a window of the
#                         picture area's size
#
# - capture: BM_CaptureSnapshotWayland (the program's capture into its snapshot, which holds the
#   screen copy's buffer) and BM_CaptureScreenWayland at the output's size (the buffer copied row
#   by row into memory of the snapshot's own, as every capture went before) against
#   BM_ScreenCopyFrameWait (a minimal client's request of the next frame through to "ready", into
#   a kept buffer), RUNS x 4 randomly interleaved repetitions each.
# - memory: per run, the empty Qt window of Pixelmoth's size, then Pixelmoth, each on the
#   compositor for WAIT seconds (default 3); VmRSS then and VmHWM (the peak) from /proc, read from
#   outside; (Pixelmoth - empty window) / one snapshot's bytes.
# - paint: BM_TrackedMoveWayland (a tracked move over the preview through the real window: the
#   redraw, the window's paint into the toolkit's buffer, the commit) against BM_CopyPictureArea
#   at the output's size (a memcpy of the area a move redraws), RUNS x 4 interleaved repetitions.
# - drag: per run, the left button held over Pixelmoth's preview and the pointer moved MOVES times
#   (default 250) by one pixel, one move every PACE seconds (default 0.02, a mouse's 50 reports a
#   second, slow enough for a paint per move), through a virtual pointer (the test build's
#   pixelmoth_virtual_pointer, POINTER=PATH; left out without it); the program's processor time
#   over the moves from /proc/PID/stat, read from outside, beside the empty window's for the same
#   moves.
# - drag latency (with DRAGS): per run, each move timed from the virtual pointer's motion to the output
#   showing the magnified view of the new place, and the floor: a commit of a changed buffer of
#   the picture area's size to the output showing it; both seen through one-pixel screen copies.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
size=${SIZE:-3840x2160}
wait_s=${WAIT:-3}
program=${PIXELMOTH:-$build/pixelmoth}
bench=${PIXELMOTH_BENCH:-$build/bench/pixelmoth_bench}
empty=$build/bench/pixelmoth_empty_window
pointer=${POINTER:-$build/tests/wayland/pixelmoth_virtual_pointer}
moves=${MOVES:-250}
pace=${PACE:-0.02}
for f in "$program" "$bench" "$empty"; do
  [ -x "$f" ] || { echo "missing $f: configure with -DPIXELMOTH_BENCH=ON and build" >&2; exit 1; }
done
w=${size%x*}
h=${size#*x}

runtime=$(mktemp -d)
compositor=
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
chmod 0755 "$runtime"
printf 'output HEADLESS-1 mode %s position 0 0 scale 1\ndefault_border none\nxwayland disable\n' "$size" > "$runtime/config"
run_as=()
if [ "$(id -u)" = 0 ]; then
  # sway as an unprivileged user, as the tests run it.
  user=pixelmoth-compositor
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  chown "$user:" "$runtime"
  run_as=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)
fi
env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" HOME="$runtime" XDG_CONFIG_HOME="$runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${run_as[@]}" sway --config "$runtime/config" >/dev/null 2>&1 &
compositor=$!
for _ in $(seq 150); do
  socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' -type s | head -n1)
  ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n1)
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  sleep 0.1
done
[ -n "${socket:-}" ] && [ -n "${ipc:-}" ] || { echo "sway did not start" >&2; exit 1; }
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$(basename "$socket") SWAYSOCK=$ipc QT_QPA_PLATFORM=wayland
unset DISPLAY

status() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
# Starts a program, waits, prints "rss=KB peak=KB" and ends it.
memory() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$wait_s"
  echo "rss=$(status $pid VmRSS) peak=$(status $pid VmHWM)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Pixelmoth's client size: the outer size it sets on a desktop without frames.
cw=$((w / 3 + 10 + h / 3))
ch=$((h / 3 + 80))
snapshot_kb=$((w * h * 4 / 1024))
: > "$runtime/memory"
for run in $(seq "$runs"); do
  echo "empty $(memory "$empty" "$cw" "$ch") pixelmoth $(memory "$program")" >> "$runtime/memory"
done

ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n1)
# The processor time of process $1 so far, in milliseconds.
cpu_ms() { awk -v t="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000 / t }' "/proc/$1/stat"; }
# The layout position of the top-left corner of the window of process $1.
window_at() {
  "${run_as[@]}" swaymsg -s "$ipc" -t get_tree -r | python3 -c '
import json, sys
def find(node):
    if node.get("pid") == int(sys.argv[1]):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
found = find(json.load(sys.stdin))
if found:
    print(found["rect"]["x"], found["rect"]["y"])' "$1"
}
# Starts a program, holds the left button at client (100, 100) of its window, moves the pointer
# MOVES times by one pixel, prints the program's processor time over the moves (ms) and ends it.
drag() {
  "$@" >/dev/null 2>&1 &
  local pid=$! at= x y i before after
  sleep "$wait_s"
  # Under load the window may take longer.
  for _ in $(seq 100); do
    at=$(window_at "$pid")
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || { echo "no window of process $pid" >&2; kill "$pid"; return 1; }
  x=$((${at% *} + 100))
  y=$((${at#* } + 100))
  coproc POINTER_TOOL { "$pointer" "$w" "$h" 2>/dev/null; }
  local to=${POINTER_TOOL[1]} from=${POINTER_TOOL[0]} answer
  read -r answer <&"$from"
  say() { echo "$1" >&"$to"; read -r answer <&"$from"; }
  say "move $x $y"
  say "press 1"
  sleep 0.5
  before=$(cpu_ms "$pid")
  for i in $(seq "$moves"); do
    say "move $((x + i % 2)) $((y + i % 2))"
    sleep "$pace"
  done
  sleep 1
  after=$(cpu_ms "$pid")
  say "release 1"
  exec {to}>&-
  wait "$POINTER_TOOL_PID" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$after" -v b="$before" 'BEGIN { print a - b }'
}
: > "$runtime/drag"
if [ -x "$pointer" ]; then
  for run in $(seq "$runs"); do
    echo "empty $(drag "$empty" "$cw" "$ch") pixelmoth $(drag "$program")" >> "$runtime/drag"
  done
else
  echo "no $pointer (a build with the tests has it): no drag figures" >&2
fi

"$bench" --benchmark_filter="BM_(TrackedMoveWayland|CopyPictureArea/$w/$h)" \
  --benchmark_repetitions=$((runs * 4)) --benchmark_enable_random_interleaving=true \
  --benchmark_format=csv 2>"$runtime/paint.err" |
  awk -F, '$1 ~ /^"BM_(TrackedMoveWayland|CopyPictureArea)[^"]*"$/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
      gsub(/"/, "", $1); sub(/\/.*/, "", $1); print $1, $3, $4 }' > "$runtime/paint"

: > "$runtime/latency"
if [ -n "${DRAGS:-}" ]; then
  probe=$build/bench/pixelmoth_wayland_drag_probe
  [ -x "$probe" ] || { echo "missing $probe: install wayland-protocols and build" >&2; exit 1; }
  for run in $(seq "$runs"); do "$probe" "$DRAGS" -- "$program" >> "$runtime/latency"; done
fi

"$bench" --benchmark_filter="BM_(CaptureSnapshotWayland|ScreenCopyFrameWait|CaptureScreenWayland/$w/$h)/" \
  --benchmark_repetitions=$((runs * 4)) --benchmark_enable_random_interleaving=true \
  --benchmark_format=csv 2>"$runtime/bench.err" |
  awk -F, '$1 ~ /^"BM_(CaptureSnapshotWayland|ScreenCopyFrameWait|CaptureScreenWayland\/[0-9]+\/[0-9]+)\/real_time"$/ {
      gsub(/"/, "", $1); sub(/\/real_time/, "", $1); sub(/\/[0-9]+\/[0-9]+$/, "", $1); print $1, $3, $8, $4 }' > "$runtime/capture"

# min and median of the numbers on stdin
stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4g / %.4g (n=%d)\n", v[1], m, NR }'; }
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }

echo "Figures: fastest / median; headless sway at $size. Load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "RSS, empty window, MiB:           $(awk '{ sub("rss=", "", $2); print $2 / 1024 }' "$runtime/memory" | stats)"
echo "RSS, Pixelmoth, MiB:              $(awk '{ sub("rss=", "", $5); print $5 / 1024 }' "$runtime/memory" | stats)"
echo "peak, Pixelmoth, MiB:             $(awk '{ sub("peak=", "", $6); print $6 / 1024 }' "$runtime/memory" | stats)"
for kind in rss peak; do
  echo "$kind minus empty, snapshots:     $(awk -v k="$kind" -v s="$snapshot_kb" '{
      e = $2; p = $5; if (k == "peak") { e = $3; p = $6 }
      sub(/^[a-z]+=/, "", e); sub(/^[a-z]+=/, "", p); print (p - e) / s }' "$runtime/memory" | stats)"
done
[ -s "$runtime/capture" ] || { echo "no capture figures:" >&2; cat "$runtime/bench.err" >&2; }
snap=$(awk '$1 == "BM_CaptureSnapshotWayland" { print $2 }' "$runtime/capture" | stats)
floor=$(awk '$1 == "BM_ScreenCopyFrameWait" { print $2 }' "$runtime/capture" | stats)
echo "capture into the snapshot, ms:    $snap   ($(awk '$1 == "BM_CaptureSnapshotWayland" { print $0 }' "$runtime/capture" | head -n1 | cut -d' ' -f3- | sed 's/ [^ ]*$//'))"
echo "frame wait alone, ms:             $floor"
copied=$(awk '$1 == "BM_CaptureScreenWayland" { print $2 }' "$runtime/capture" | stats)
echo "copied into memory of its own, ms: $copied"
# The processor time of this process per capture: what the program itself spends.
echo "processor time per capture, ms, into the snapshot / copied / frame wait alone: $(
  for b in BM_CaptureSnapshotWayland BM_CaptureScreenWayland BM_ScreenCopyFrameWait; do
    awk -v b="$b" '$1 == b { print $NF }' "$runtime/capture" | stats | cut -d' ' -f1-3; done | paste -sd'|')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, "[ /]+"); split(b, y, "[ /]+"); printf "%.2f, %.2f\n", x[1] / y[1], x[2] / y[2] }'; }
echo "capture ratio (fastest, median):  $(ratio "$snap" "$floor")"
echo "copied ratio (fastest, median):   $(ratio "$copied" "$floor")"
[ -s "$runtime/paint" ] || { echo "no paint figures:" >&2; cat "$runtime/paint.err" >&2; }
move=$(awk '$1 == "BM_TrackedMoveWayland" { print $2 }' "$runtime/paint" | stats)
move_cpu=$(awk '$1 == "BM_TrackedMoveWayland" { print $3 }' "$runtime/paint" | stats)
area=$(awk '$1 == "BM_CopyPictureArea" { print $2 }' "$runtime/paint" | stats)
echo "tracked move on the window, us, wall / processor: $move | $move_cpu"
echo "memcpy of the picture area, us:   $area"
echo "move ratio (fastest, median), wall / processor: $(ratio "$move" "$area") | $(ratio "$move_cpu" "$area")"
echo "drag of $moves moves, processor ms, empty window: $(awk '{ print $2 }' "$runtime/drag" | stats)"
echo "drag of $moves moves, processor ms, Pixelmoth:    $(awk '{ print $4 }' "$runtime/drag" | stats)"
echo "drag, Pixelmoth minus empty window, us per move: $(awk -v n="$moves" '{ print ($4 - $2) * 1000 / n }' "$runtime/drag" | stats)"
echo "drag per run, processor ms, empty window / Pixelmoth: $(awk '{ printf "%s/%s ", $2, $4 }' "$runtime/drag")"
if [ -s "$runtime/latency" ]; then
  latency=$(field drag_ms < "$runtime/latency" | tr ',' '\n' | stats)
  floor=$(field floor_ms < "$runtime/latency" | tr ',' '\n' | stats)
  echo "pointer move to magnified view shown, ms: $latency"
  echo "floor (a changed buffer of the picture area shown), ms: $floor"
  echo "drag ratio (fastest, median):     $(ratio "$latency" "$floor")"
fi
