#!/usr/bin/env bash
# Installs the Debian packages a task needs, or says exactly how to when not root.
# Usage: scripts/install-deps.sh build|run|check|package|test|windows
set -euo pipefail

build=(cmake make g++ pkg-config python3 qt6-base-dev qt6-base-private-dev libx11-dev libxext-dev libxdamage-dev
  libxcb1-dev libxcb-shm0-dev libx11-xcb-dev libwayland-dev libwayland-bin qt6-wayland libpng-dev)
run=(xvfb xdotool xclip imagemagick x11-utils)
# What dpkg-buildpackage needs beyond the build: debian/control's Build-Depends and the
# build-essential set it checks implicitly.
package=(build-essential dpkg-dev debhelper libgtest-dev)
# The package's checks: lintian, the validators of desktop entry and metainfo, the manual page.
# The portal path's tests: the portal, its wlroots backend (which needs PipeWire) and the gtk
# backend, without whose access dialog the portal offers no screenshots at all. The KWin tests:
# KWin, its fake input protocol's description, and KDE's portal backend, which crashes without
# Qt 5's Wayland platform, plasma-workspace and the Qt Quick modules. GNOME Shell, its portal
# backend and gdbus for the GNOME suite (tests/gnome).
test=(libgtest-dev libbenchmark-dev openbox x11-xserver-utils twm icewm fluxbox metacity xfwm4 xfconf dbus-daemon xcompmgr
  libxdamage-dev libxtst-dev "${package[@]}" lintian appstream desktop-file-utils man-db
  sway swaybg xwayland grim wayland-protocols wl-clipboard wtype xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk pipewire
  kwin-wayland plasma-wayland-protocols xdg-desktop-portal-kde qtwayland5 plasma-workspace qml-module-qtquick2
  qml-module-qtquick-controls2 qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qtquick-dialogs
  qml-module-org-kde-kirigami2
  gnome-shell xdg-desktop-portal-gnome libglib2.0-bin)
windows=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 icoutils)

case "${1:-}" in
  build) want=("${build[@]}") ;;
  run) want=("${build[@]}" "${run[@]}") ;;
  check) want=("${build[@]}" libgtest-dev) ;;
  package) want=("${build[@]}" "${package[@]}") ;;
  test) want=("${build[@]}" "${run[@]}" "${test[@]}") ;;
  windows) want=("${build[@]}" "${run[@]}" "${test[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 build|run|check|package|test|windows" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Pixelmoth needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
$cmd -qq
