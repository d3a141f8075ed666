#!/usr/bin/env bash
# Start-up, memory, capture and refresh of Pixelmoth against an empty Qt 6 window of the same
# size, side by side in one run, each screen size on a private Xvfb without a window manager.
#
# Usage: bench/desktop-timings.sh [BUILD_DIR] [RUNS]     (defaults: build 5)
#   SIZES="3840x2160 7680x4320"   screen sizes to measure
#   PIXELMOTH=PATH                the program to measure (default BUILD_DIR/pixelmoth)
#   PIXELMOTH_BENCH=PATH          the benchmark program for the capture figures
#   RAW=FILE                      also keep every measured line there
#   DRAGS=N                       pointer moves timed per run at 3840 x 2160 (default 50)
#
# Per run and size: the empty window, then Pixelmoth, each started by pixelmoth_desktop_probe,
# which times exec to the window being mapped and viewable and to its first complete paint and,
# for Pixelmoth, three "actualize" clicks to the window showing the new snapshot, and reads
# resident memory. Then, at 3840 x 2160, the program's
# capture into its snapshot against XShmGetImage alone into a kept segment (pixelmoth_bench), and
# per run a drag over the preview: each pointer move to the magnified view showing the new place,
# against one XShmPutImage of the picture area observed the same way (the probe's --drag).
# Reported: the fastest and the median run of each figure; ratios are taken within one run.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
sizes=${SIZES:-"3840x2160 7680x4320"}
program=${PIXELMOTH:-$build/pixelmoth}
bench=${PIXELMOTH_BENCH:-$build/bench/pixelmoth_bench}
probe=$build/bench/pixelmoth_desktop_probe
empty=$build/bench/pixelmoth_empty_window
for f in "$program" "$bench" "$probe" "$empty"; do
  [ -x "$f" ] || { echo "missing $f: configure with -DPIXELMOTH_BENCH=ON and build" >&2; exit 1; }
done

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
raw=${RAW:-$work/raw}
: > "$raw"

start_server() {
  local size=$1
  rm -f "$work/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" 2>/dev/null &
  server=$!
  for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q . "$work/display" || { echo "Xvfb did not start at $size" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
}

stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
}

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }

for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  # Pixelmoth's client size without a window manager (no frame): the outer size it sets.
  cw=$((w / 3 + 10 + h / 3))
  ch=$((h / 3 + 80))
  start_server "$size"
  for run in $(seq "$runs"); do
    # The toolkit's window colour fills the empty window; the preview shows the root colour.
    e=$("$probe" --expect $((cw / 2)),$((ch / 2)) --colour EFEFEF -- "$empty" "$cw" "$ch" 2>/dev/null || true)
    p=$("$probe" --expect 10,50 --actualize 3 -- "$program" 2>/dev/null || true)
    echo "$size run=$run empty $e" >> "$raw"
    echo "$size run=$run pixelmoth $p" >> "$raw"
  done
  if [ "$size" = 3840x2160 ]; then
    for run in $(seq "$runs"); do
      d=$("$probe" --drag "${DRAGS:-50}" -- "$program" 2>/dev/null || true)
      echo "$size run=$run drag $d" >> "$raw"
    done
    "$bench" --benchmark_filter='BM_Capture(Snapshot|XShmGetImageAlone)/' \
      --benchmark_repetitions=$((runs * 4)) --benchmark_enable_random_interleaving=true \
      --benchmark_format=csv 2>/dev/null |
      awk -F, -v size="$size" '$1 ~ /^"BM_Capture(Snapshot|XShmGetImageAlone)\/real_time"$/ {
          gsub(/"/, "", $1); sub(/\/real_time/, "", $1); print size, $1, $3 }' >> "$raw"
  fi
  stop_server
done

# min and median of the numbers on stdin
stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4g / %.4g (n=%d)\n", v[1], m, NR }'; }

echo "Figures: fastest / median over the runs; ratios within each run. Load: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  snapshot_kb=$((w * h * 4 / 1024))
  grep "^$size run=" "$raw" > "$work/size" || true
  paste -d'|' <(grep ' empty ' "$work/size") <(grep ' pixelmoth ' "$work/size") > "$work/pairs"
  echo "== $size (one snapshot: $((snapshot_kb / 1024)) MiB)"
  for key in mapped_ms startup_ms; do
    case $key in mapped_ms) what="mapped and viewable" ;; *) what="start-up (painted)" ;; esac
    printf '%-42s%s\n' "$what, empty window, ms:" "$(field $key < <(grep ' empty ' "$work/size") | stats)"
    printf '%-42s%s\n' "$what, Pixelmoth, ms:" "$(field $key < <(grep ' pixelmoth ' "$work/size") | stats)"
    printf '%-42s%s\n' "$what, ratio:" "$(while read -r line; do
        e=$(field $key <<< "${line%%|*}"); p=$(field $key <<< "${line#*|}")
        awk -v e="$e" -v p="$p" 'BEGIN { print p / e }'; done < "$work/pairs" | stats)"
  done
  for kind in idle peak; do
    echo "RSS $kind, empty / Pixelmoth, MiB:  $(field rss_${kind}_kb < <(grep ' empty ' "$work/size") | awk '{print $1/1024}' | stats | cut -d' ' -f1-3) / $(field rss_${kind}_kb < <(grep ' pixelmoth ' "$work/size") | awk '{print $1/1024}' | stats | cut -d' ' -f1-3)"
    echo "RSS $kind minus empty, snapshots:  $(while read -r line; do
        e=$(field rss_${kind}_kb <<< "${line%%|*}"); p=$(field rss_${kind}_kb <<< "${line#*|}")
        awk -v e="$e" -v p="$p" -v s="$snapshot_kb" 'BEGIN { print (p - e) / s }'; done < "$work/pairs" | stats)"
  done
  echo "actualize to repainted, ms:        $(field actualize_ms < <(grep ' pixelmoth ' "$work/size") | tr ',' '\n' | stats)"
  if grep -q ' drag ' "$work/size"; then
    move=$(field drag_ms < <(grep ' drag ' "$work/size") | tr ',' '\n' | stats)
    put=$(field floor_ms < <(grep ' drag ' "$work/size") | tr ',' '\n' | stats)
    echo "pointer move to view repainted, ms: $move"
    echo "one XShmPutImage of that area, ms:  $put"
    echo "move ratio (fastest, median):      $(awk -v a="$move" -v b="$put" 'BEGIN { split(a, x, "[ /]+"); split(b, y, "[ /]+"); printf "%.2f, %.2f\n", x[1] / y[1], x[2] / y[2] }')"
  fi
  if grep -q "^$size BM_Capture" "$raw"; then
    snap=$(awk -v s="$size" '$1 == s && $2 == "BM_CaptureSnapshot" { print $3 }' "$raw" | stats)
    floor=$(awk -v s="$size" '$1 == s && $2 == "BM_CaptureXShmGetImageAlone" { print $3 }' "$raw" | stats)
    echo "capture into the snapshot, ms:     $snap"
    echo "XShmGetImage alone, ms:            $floor"
    echo "capture ratio (fastest, median):   $(awk -v a="$snap" -v b="$floor" 'BEGIN { split(a, x, "[ /]+"); split(b, y, "[ /]+"); printf "%.2f, %.2f\n", x[1] / y[1], x[2] / y[2] }')"
  fi
done
