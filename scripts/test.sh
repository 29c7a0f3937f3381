#!/usr/bin/env bash
# Sets up and runs every test of Tidewell: installs the packages, builds the app,
# the helper service, the stand-ins and the tests, runs them with CTest, then
# cross-builds the Qt-free parts for Windows and runs their tests under wine.
# Exits non-zero when anything fails.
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

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build "$build" -j "$jobs"

status=0
# Each test gets its own temporary home, so nothing touches the real one.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 || status=1
bash scripts/test-sanitizers.sh || status=1

if [ -x scripts/test-windows.sh ]; then
  bash scripts/test-windows.sh || status=1
fi
exit $status
