#!/usr/bin/env bash
# Sets up and runs Tidewell on this Linux machine against the engine and panel
# stand-ins (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tidewell-ccache}
build=${TIDEWELL_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build "$build" -j "$(nproc)"

if [ ! -x "$build/bin/Tidewell" ]; then
  echo "Tidewell: the app shell (its window) is not built yet."
  echo "What exists today are the libraries and their tests: run scripts/test.sh."
  exit 2
fi
exec "$build/bin/Tidewell" "$@"
