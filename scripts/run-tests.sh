#!/usr/bin/env bash
# Runs the tests of a build folder. Tests that fail are run once more, and named, so a test that
# passes only on its second try shows in the log instead of hiding: some end-to-end cases still
# depend on timing outside the program (Wine's pointer, GNOME's screenshot flash, an X compositor
# kept from drawing by a busy machine for longer than the program waits for its quiet), and those
# causes are being mended one by one.
# Usage: scripts/run-tests.sh BUILD_FOLDER [ctest options...]
set -uo pipefail
build=$1
shift
cd "$build" || exit 1
jobs=${JOBS:-$(nproc)}
ctest --output-on-failure --no-tests=error -j "$jobs" "$@" && exit 0
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
echo
echo "Failed on their first run, run once more:"
sed 's/^/  /' "$failed"
ctest --rerun-failed --output-on-failure -j "$jobs"
