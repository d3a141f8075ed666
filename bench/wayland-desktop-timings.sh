#!/usr/bin/env bash
# Start-up and "actualize" of Pixelmoth on headless sway, KWin and GNOME Shell side by side in one
# run, each desktop started as the end-to-end tests start it, at each size in turn.
#
# Usage: bench/wayland-desktop-timings.sh [BUILD_DIR] [RUNS] [CLICKS]     (defaults: build 5 3)
#   SIZES="1920x1080 3840x2160"   the outputs' modes
#   DESKTOPS="sway kwin gnome"
#   PIXELMOTH=PATH                another program (on KWin only this build's is granted KWin's
#                                 screenshot interface, so another one goes to the portal there)
#   KEEP=DIR                      the tool's own lines kept there, one file per desktop and size
# Needs a build with the tests and -DPIXELMOTH_BENCH=ON (pixelmoth_wayland_desktop_timings), as
# root, as the KWin and GNOME tests run. Per desktop and size: RUNS starts of the program, CLICKS
# clicks on "actualize" in each, timed from the program's own Wayland protocol log (see
# bench/WaylandDesktopTimings.cpp), with the desktop's share of each (its answers to the
# program's screenshot requests and round trips) and the program's own. Prints fastest / median
# per desktop and the ratio of each desktop's to sway's.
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
keep=${KEEP:-}  # a folder for the tool's own lines, per desktop and size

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
    [ -z "$keep" ] || cp "$out/$desktop-$size" "$keep/"
  done
  echo
  echo "At $size, ms, fastest / median ($runs starts, $runs x $clicks clicks); load $(cut -d' ' -f1-3 /proc/loadavg)"
  for kind in start actualize; do
    ref=$(awk -v k="$kind" '$1 == k { print $2 }' "$out/sway-$size" 2>/dev/null | stats)
    for desktop in $desktops; do
      figure=$(awk -v k="$kind" '$1 == k { print $2 }' "$out/$desktop-$size" 2>/dev/null | stats)
      printf '%-9s %-6s %-20s ÷ sway %s\n' "$kind" "$desktop" "$figure" "$(ratio "$figure" "$ref")"
      # The line's fields: kind, total, then name and value of each part (WaylandDesktopTimings.cpp).
      part() { awk -v k="$kind" "\$1 == k { print $1 }" "$out/$desktop-$size" | stats; }
      echo "          the desktop's: screenshot requests $(part '$4') ms ($(part '$6') of them), round trips $(part '$8') ms"
      echo "          the program's own: $(part '$2 - $4 - $8') ms = $(part '($2 - $4 - $8) / $2 * 100') %;" \
        "before the first request $(part '$10'), between $(part '$12'), after the last $(part '$14') ms"
    done
  done
done
echo
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
