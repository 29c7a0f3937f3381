#!/usr/bin/env bash
# Measures the benchmarks (docs/bench.md) and prints one table: installs the
# packages, builds an optimised tree in build-bench/, starts its own display
# (Xvfb 1280x800x24 with a tray host), a D-Bus session with a throw-away
# unlocked keyring and the panel stand-in, runs tw_bench, and stops what it
# started. These are Linux figures against the stand-ins, not Windows figures
# with the real engine.
#
#   scripts/bench.sh [--quick] [--only <benchmark>] [--load [<threads>]]
#
# --load measures on a loaded machine: tw_bench runs busy threads (one per
# core unless a count is given) beside every program, and says so.
#
# Exits non-zero when a benchmark could not be measured; a missed goal is
# printed in the table only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
  echo "usage: scripts/bench.sh [--quick] [--only <benchmark>] [--load [<threads>]]"
  echo "  --quick  fewer runs and shorter loads (the table says so)"
  echo "  --only   measure one benchmark (an unknown name is refused with the list)"
  echo "  --load   measure beside busy threads, one per core unless a count is given"
}

harness_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) harness_args+=(--quick) ;;
    --only)
      if [ $# -lt 2 ]; then usage >&2; exit 2; fi
      harness_args+=(--only "$2")
      shift ;;
    --load)
      harness_args+=(--load)
      if [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]]; then
        harness_args+=("$2")
        shift
      fi ;;
    -h|--help) usage; exit 0 ;;
    *) echo "bench.sh: unknown option \"$1\"" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tidewell-ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
build=${TIDEWELL_BENCH_BUILD_DIR:-$root/build-bench}
# The same optimised flags for the app, the bench programs and the baselines;
# the tests are left out of this tree (the test build stays Debug in build/).
# -O2: GCC 12 reports false overlaps inside std::string at -O3, and the
# project builds with warnings as errors.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DTIDEWELL_TESTS=OFF -DTIDEWELL_BENCH=ON -DTIDEWELL_UNSHIPPED_BUILD=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build "$build" -j "${TIDEWELL_BUILD_JOBS:-$(nproc)}"
bin=$build/bin

# A benchmark name is checked before anything is started for it.
for ((i = 0; i < ${#harness_args[@]}; i++)); do
  if [ "${harness_args[$i]}" = --only ]; then
    name=${harness_args[$((i + 1))]}
    if ! "$bin/tw_bench" --list | grep -qx -- "$name"; then
      echo "bench.sh: unknown benchmark \"$name\"; the benchmarks are: $("$bin/tw_bench" --list | tr '\n' ' ')" >&2
      exit 2
    fi
  fi
done

# Everything started from here on is stopped on the way out, by its process id.
scratch=$(mktemp -d)
source scripts/started-processes.sh
stop_all() {
  stop_started
  rm -rf "$scratch"
}
trap stop_all EXIT

# A display with a tray host, a throw-away home and the panel stand-in.
start_bench_world

# The harness runs inside a private D-Bus session with an unlocked keyring.
status=0
run_with_keyring "$bin/tw_bench" "${harness_args[@]}" || status=$?
exit $status
