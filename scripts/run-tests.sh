#!/usr/bin/env bash
# Runs the tests of a build folder, each once: a test that fails fails the run.
# Usage: scripts/run-tests.sh BUILD_FOLDER [ctest options...]
set -uo pipefail
build=$1
shift
cd "$build" || exit 1
jobs=${JOBS:-$(nproc)}
exec ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
