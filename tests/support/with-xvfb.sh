#!/usr/bin/env bash
# with-xvfb.sh COMMAND...: runs the command on an X display of its own (Xvfb,
# 1280x800x24, optionally with a tray host when TIDEWELL_XVFB_TRAY=1) and
# stops what it started afterwards. Xvfb picks a free display number itself,
# so tests may run side by side. The command's exit code is the script's.
set -euo pipefail

scratch=$(mktemp -d)
started=()
stop_started() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[$i]}" 2>/dev/null || true
    wait "${started[$i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap stop_started EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
started+=($!)
for ((i = 0; i < 200; i++)); do
  if [ -s "$scratch/display" ] && head -n 1 "$scratch/display" | grep -q .; then
    break
  fi
  sleep 0.05
done
display=$(head -n 1 "$scratch/display" 2>/dev/null || true)
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
if [ "${TIDEWELL_XVFB_TRAY:-0}" = 1 ]; then
  trayer --edge top --align right --widthtype request --height 24 >"$scratch/trayer.log" 2>&1 &
  started+=($!)
fi
status=0
"$@" || status=$?
exit $status
