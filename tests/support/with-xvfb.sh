#!/usr/bin/env bash
# with-xvfb.sh COMMAND...: runs the command on an X display of its own (Xvfb,
# 1280x800x24, optionally with a tray host when TIDEWELL_XVFB_TRAY=1) and
# stops what it started afterwards. Xvfb picks a free display number itself,
# so tests may run side by side. The command's exit code is the script's.
set -euo pipefail

scratch=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/started-processes.sh"
stop_all() {
  stop_started
  rm -rf "$scratch"
}
trap stop_all EXIT

if [ "${TIDEWELL_XVFB_TRAY:-0}" = 1 ]; then
  start_xvfb tray
else
  start_xvfb
fi
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
status=0
"$@" || status=$?
exit $status
