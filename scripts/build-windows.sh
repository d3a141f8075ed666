#!/usr/bin/env bash
# Cross-compiles the Windows program (pixelmoth.exe) and the Windows test programs with Debian's
# mingw-w64 (scripts/install-deps.sh windows installs it), and packs the archive Windows users
# download, pixelmoth-<version>-win64.zip: the program, its licence and a short read-me.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default: build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DPIXELMOTH_QT=OFF
cmake --build "$build" -j "${JOBS:-2}"
echo "Built $build/pixelmoth.exe"
echo "Built $(ls "$build"/pixelmoth-*-win64.zip)"
