#!/usr/bin/env bash
# Sets up and runs every test of Tidewell: installs the packages, builds the app,
# the helper service, the stand-ins and the tests, runs them with CTest (the
# house-style check among them), then cross-builds the Qt-free parts for
# Windows and runs their tests under wine. The last line is one summary over
# every suite, "N passed, N failed"; the exit code is non-zero when anything
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tidewell-ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths below the checkout count as relative, so other checkouts share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
build=${TIDEWELL_BUILD_DIR:-$root/build}

# Each suite's CTest writes its results here as a JUnit file named after the
# suite (ctest --output-junit "$TIDEWELL_TEST_RESULTS/<suite>.xml");
# scripts/test-summary.sh adds up every file it finds.
export TIDEWELL_TEST_RESULTS="$build/test-results"
rm -rf "$TIDEWELL_TEST_RESULTS"
mkdir -p "$TIDEWELL_TEST_RESULTS"

# run_suite NAME COMMAND...: runs one suite; when it fails it is named to the
# summary, which counts it as one failure unless its results show one.
failed_suites=()
run_suite() {
  local name=$1
  shift
  echo "== Suite $name"
  if ! "$@"; then
    failed_suites+=("$name")
  fi
}

linux_suite() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache || return 1
  cmake --build "$build" -j "$jobs" || return 1
  # Windows are drawn offscreen; each test gets its own temporary folders.
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    --timeout 300 --output-junit "$TIDEWELL_TEST_RESULTS/linux.xml"
}

run_suite linux linux_suite
run_suite sanitizers bash scripts/test-sanitizers.sh
run_suite windows bash scripts/test-windows.sh

echo "== Summary"
bash scripts/test-summary.sh "$TIDEWELL_TEST_RESULTS" ${failed_suites[@]+"${failed_suites[@]}"}
