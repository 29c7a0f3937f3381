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
  cat <<MSG
Tidewell: the app shell (its window) is not built yet, so there is nothing to
show. What exists today are the libraries, the helper service and the two
stand-ins the app will run against here, all tested by scripts/test.sh:
  engine stand-in:  $build/bin/TidewellCore <port>       (docs/engine-standin.md)
  panel stand-in:   $build/bin/panel-standin --port 0     (docs/panel-standin.md)
  helper service:   $build/bin/TidewellHelperService      (docs/service.md)
MSG
  exit 2
fi
exec "$build/bin/Tidewell" "$@"
