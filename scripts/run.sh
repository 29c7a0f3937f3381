#!/usr/bin/env bash
# Sets up and runs Tidewell on this Linux machine against the engine and panel
# stand-ins (see README.md): builds, starts panel-standin (printing its demo
# account), points the app at it, and runs the app in a private D-Bus session
# with a throw-away unlocked keyring and a private home under the build
# folder. It uses the current display, else starts Xvfb with a tray host and
# says how to take a screenshot. The app starts the engine stand-in beside it
# (build/bin/TidewellCore) as its engine. What this script started is
# stopped when the app ends. Arguments are passed to the app.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tidewell-ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
build=${TIDEWELL_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build "$build" -j "${TIDEWELL_BUILD_JOBS:-$(nproc)}" --target tidewell_app \
  tw_engine_standin panel_standin
bin="$build/bin"

# Everything started from here on is stopped on the way out, by its process id.
scratch=$(mktemp -d "$build/run.XXXXXX")
source scripts/started-processes.sh
stop_all() {
  stop_started
  rm -rf "$scratch"
}
trap stop_all EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  start_xvfb tray
  echo "run.sh: no display here, so the app runs on Xvfb $DISPLAY (with a tray host)."
  echo "        Screenshot: DISPLAY=$DISPLAY import -window root $build/tidewell.png"
fi
unset QT_QPA_PLATFORM
# The chat pages' web engine refuses to start as root with its sandbox on
# (the app then offers its runtime prompt instead); this development
# machine runs everything as root, so here, as in the tests, it runs without.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# A private home under the build folder: the app's support folder, the engine's
# home and the keyring live there, and the real home is never touched.
home="$scratch/home"
export HOME="$home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

start_panel_standin
sleep 0.2
echo "run.sh: panel stand-in at $panel"
sed -n '2,$p' "$scratch/panel" | sed 's/^/        /'
echo "run.sh: the app's home is $home; close it from its tray menu or its window."

status=0
run_with_keyring "$bin/Tidewell" "$@" || status=$?
exit $status
