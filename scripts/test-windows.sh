#!/usr/bin/env bash
# Cross-builds the Qt-free parts of Tidewell for Windows (the helper service and
# the app's Windows platform layer, with their tests) with mingw-w64 and runs
# the tests under wine. Called by scripts/test.sh (its results then go to
# $TIDEWELL_TEST_RESULTS/windows.xml for the summary); runs on its own too.
# Exits non-zero when the build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -n "${TIDEWELL_BUILD_DIR:-}" ]; then
  build="${TIDEWELL_BUILD_DIR}-win"
else
  build="$root/build-win"
fi
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tidewell-ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

echo "== Windows cross-build in $build"
# No build type: no debug information, which keeps the static links quick.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build "$build" -j "$jobs"

# A private wine prefix inside the build folder. Wine's background processes
# get files, never our pipes, for their output, so nothing keeps a caller's
# pipe open after this script.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
stop_wine() { wineserver -k > /dev/null 2>&1 || true; }
trap stop_wine EXIT
# (An already running server for this prefix is fine.)
wineserver -p 60 < /dev/null > "$build/wineserver.log" 2>&1 || true
# Set the prefix up once; booting it again while it exists would keep wine's
# own services starting (and the service manager locked) for a long while.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -u < /dev/null > "$build/wineboot.log" 2>&1 || true
else
  # The first program of a session starts wine's background processes; start
  # them here so that they hold a file, not a pipe of CTest, for their output.
  wine cmd /c exit < /dev/null > "$build/wineboot.log" 2>&1 || true
fi

echo "== Windows tests (wine)"
status=0
# Called by scripts/test.sh, the results also go where its summary reads them.
junit=()
if [ -n "${TIDEWELL_TEST_RESULTS:-}" ]; then
  junit=(--output-junit "$TIDEWELL_TEST_RESULTS/windows.xml")
fi
# Under wine, now and then a test program starts and ends without a line of
# output, or its TCP table names no program for a fresh connection, while many
# test programs start at once. On a new machine both runs of the whole test
# command had such a failure (the suite alone, run six times after, had none),
# and so did runs that repeated the service tests side by side; never the same
# test twice in a row. A test that fails is therefore run once more; one that
# fails again fails the suite. Both tries print their output, and the tests
# that needed the second one are listed by name.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2 \
  "${junit[@]}" < /dev/null || status=1
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /^Test Failed\./ { failed[name] = 1 }
     /^Test Passed\./ && (name in failed) { print "== Passed on its second try under wine: " name }' \
  "$build/Testing/Temporary/LastTest.log" 2> /dev/null || true
stop_wine
trap - EXIT
exit $status
