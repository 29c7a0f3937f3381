# Sourced by scripts that start helper processes (run.sh, bench.sh, with-xvfb.sh): each
# process started is added to `started` by its id and stopped, newest first,
# when the script ends; first_line waits for a process's first output line. The
# display, the panel stand-in and the keyring session the scripts share start here.

started=()
stop_started() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[$i]}" 2>/dev/null || true
    wait "${started[$i]}" 2>/dev/null || true
  done
}

# Waits until a file has a first line and prints it; fails after 10 s.
first_line() {
  local file=$1 what=$2 i
  for ((i = 0; i < 200; i++)); do
    if [ -s "$file" ] && head -n 1 "$file" | grep -q .; then
      head -n 1 "$file"
      return 0
    fi
    sleep 0.05
  done
  echo "$(basename "$0"): $what did not start; its output:" >&2
  cat "$file" "$file.log" 2>/dev/null >&2 || true
  return 1
}

# Starts Xvfb (1280x800x24) on a display number it picks itself, so several may
# run side by side, and exports DISPLAY; with "tray" it also starts trayer as
# the tray host. Writes its logs under $scratch.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$scratch/display" \
    >"$scratch/display.log" 2>&1 &
  started+=($!)
  local display
  display=$(first_line "$scratch/display" Xvfb) || return 1
  export DISPLAY=":$display"
  if [ "${1:-}" = tray ]; then
    trayer --edge top --align right --widthtype request --height 24 >"$scratch/trayer.log" 2>&1 &
    started+=($!)
  fi
}

# Starts $bin/panel-standin on a free port, sets `panel` to its address and
# points the app at it (configuration, DNS-over-HTTPS and update manifest).
start_panel_standin() {
  "$bin/panel-standin" --port 0 >"$scratch/panel" 2>"$scratch/panel.log" &
  started+=($!)
  panel=$(first_line "$scratch/panel" panel-standin) || return 1
  export TIDEWELL_REMOTE_CONFIG_URL="$panel/config.json"
  export TIDEWELL_REMOTE_CONFIG_DNS_NAME=config.tidewell.test
  export TIDEWELL_DOH_ALIDNS_URL="$panel"
  export TIDEWELL_DOH_CLOUDFLARE_URL="$panel"
  export TIDEWELL_UPDATE_MANIFEST_URL="$panel/update.json"
  # The chat pages' providers are played by the stand-in too.
  export TIDEWELL_CRISP_EMBED_ORIGIN="$panel"
  export TIDEWELL_CRISP_CLIENT_ORIGIN="$panel"
}

# Runs a program inside a private D-Bus session with an unlocked, throw-away
# keyring; the session, and the keyring with it, end when the program does.
run_with_keyring() {
  dbus-run-session -- bash -c '
    printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' bash "$@"
}
