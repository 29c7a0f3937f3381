#!/usr/bin/env bash
# with-xvfb.sh [--tray] [--session] [--keyring] [--] COMMAND...: runs the
# command on an X display of its own (Xvfb, 1280x800x24) and stops what it
# started afterwards. Xvfb picks a free display number itself, so tests may
# run side by side. The command's exit code is the script's.
#
#   --tray     a tray host (trayer) on that display; TIDEWELL_XVFB_TRAY=1 too
#   --session  a private home (HOME, XDG folders, TIDEWELL_XVFB_HOME) and a
#              private D-Bus session bus in it, with gsettings kept in dconf
#              there: the desktop's proxy setting can be set and read back
#              in the same session without touching the machine's own
#   --keyring  --session and an unlocked, throw-away keyring (the secret
#              service) on that bus
set -euo pipefail

tray=${TIDEWELL_XVFB_TRAY:-0}
session=0
keyring=0
while [ $# -gt 0 ]; do
  case "$1" in
  --tray) tray=1 ;;
  --session) session=1 ;;
  --keyring) session=1 keyring=1 ;;
  --) shift; break ;;
  *) break ;;
  esac
  shift
done

scratch=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/started-processes.sh"
stop_all() {
  stop_started
  rm -rf "$scratch"
}
trap stop_all EXIT

if [ "$tray" = 1 ]; then
  start_xvfb tray
else
  start_xvfb
fi
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
if [ "$session" = 1 ]; then
  make_private_home
  start_session_bus
  if [ "$keyring" = 1 ]; then start_keyring; fi
fi
status=0
"$@" || status=$?
exit $status
