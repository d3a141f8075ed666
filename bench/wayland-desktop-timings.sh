#!/usr/bin/env bash
# Start-up and "actualize" of Pixelmoth on headless sway, KWin and GNOME Shell side by side in one
# run, each desktop started as the end-to-end tests start it, at each size in turn.
#
# Usage: bench/wayland-desktop-timings.sh [BUILD_DIR] [RUNS] [CLICKS]     (defaults: build 5 3)
#   SIZES="1920x1080 3840x2160"   the outputs' modes
#   DESKTOPS="sway kwin gnome"
# Needs a build with the tests and -DPIXELMOTH_BENCH=ON (pixelmoth_wayland_desktop_timings), as
# root, as the KWin and GNOME tests run. Per desktop and size: RUNS starts of the program, CLICKS
# clicks on "actualize" in each, timed from the program's own Wayland protocol log (see
# bench/WaylandDesktopTimings.cpp); on GNOME also the desktop portal's share of each. Prints
# fastest / median per desktop, the ratio of each desktop's to sway's, and on GNOME the program's
# own share (the time outside the portal's requests).
set -euo pipefail

build=${1:-build}
runs=${2:-5}
clicks=${3:-3}
sizes=${SIZES:-1920x1080 3840x2160}
desktops=${DESKTOPS:-sway kwin gnome}
tool=$build/bench/pixelmoth_wayland_desktop_timings
[ -x "$tool" ] || { echo "missing $tool: configure with -DPIXELMOTH_BENCH=ON and the tests, and build" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# min and median of the numbers on stdin
stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "- / -"; exit }
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4g / %.4g\n", v[1], m }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, "[ /]+"); split(b, y, "[ /]+");
  if (y[1] == 0 || y[1] == "-") { print "-"; exit } printf "%.2f / %.2f\n", x[1] / y[1], x[2] / y[2] }'; }

echo "Load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  for desktop in $desktops; do
    "$tool" "$desktop" "$w" "$h" "$runs" "$clicks" > "$out/$desktop-$size" 2> "$out/$desktop-$size.err" ||
      { echo "$desktop at $size failed:" >&2; grep -v '^Screenshot:' "$out/$desktop-$size.err" >&2 || true; }
  done
  echo
  echo "At $size, ms, fastest / median ($runs starts, $runs x $clicks clicks); load $(cut -d' ' -f1-3 /proc/loadavg)"
  for kind in start actualize; do
    ref=$(awk -v k="$kind" '$1 == k { print $2 }' "$out/sway-$size" 2>/dev/null | stats)
    for desktop in $desktops; do
      figure=$(awk -v k="$kind" '$1 == k { print $2 }' "$out/$desktop-$size" 2>/dev/null | stats)
      line=$(printf '%-9s %-6s %-20s ÷ sway %s' "$kind" "$desktop" "$figure" "$(ratio "$figure" "$ref")")
      if grep -q "^$kind .* desktop " "$out/$desktop-$size" 2>/dev/null; then
        share=$(awk -v k="$kind" '$1 == k { print $4 }' "$out/$desktop-$size" | stats)
        ours=$(awk -v k="$kind" '$1 == k { print $2 - $4 }' "$out/$desktop-$size" | stats)
        part=$(awk -v k="$kind" '$1 == k { print ($2 - $4) / $2 * 100 }' "$out/$desktop-$size" | stats)
        requests=$(awk -v k="$kind" '$1 == k { print $6 }' "$out/$desktop-$size" | stats)
        line="$line; the portal's requests $share ms ($requests of them), the program's own $ours ms = $part %"
      fi
      echo "$line"
    done
  done
done
echo
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
