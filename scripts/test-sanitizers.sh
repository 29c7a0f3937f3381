#!/usr/bin/env bash
# Builds the engine-link and helper-service tests (the list is in
# cmake/TidewellSanitizers.cmake) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them. Any sanitizer
# error fails it, also one from a program a test starts (the engine
# stand-in, the fake engine and app); notices are shown but fail nothing
# (scripts/sanitizer-reports.sh). Called by scripts/test.sh; runs on its
# own too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -n "${TIDEWELL_BUILD_DIR:-}" ]; then
  build="${TIDEWELL_BUILD_DIR}-asan"
else
  build="$root/build-asan"
fi
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tidewell-ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}

echo "== Sanitizer build in $build"
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTIDEWELL_SANITIZE=ON > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target tw_sanitized_tests

# Reports go to files, so those of started programs are caught as well.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-leaks.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

echo "== Sanitized tests"
status=0
# Called by scripts/test.sh, the results also go where its summary reads them.
junit=()
if [ -n "${TIDEWELL_TEST_RESULTS:-}" ]; then
  junit=(--output-junit "$TIDEWELL_TEST_RESULTS/sanitizers.xml")
fi
ctest --test-dir "$build" -L sanitized --output-on-failure -j "$jobs" --timeout 300 "${junit[@]}" ||
  status=1
bash "$root/scripts/sanitizer-reports.sh" "$reports" || status=1
exit $status
