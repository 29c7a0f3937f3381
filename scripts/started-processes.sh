# Sourced by scripts that start helper processes (run.sh, bench.sh, with-xvfb.sh): each
# process started is added to `started` by its id and stopped, newest first,
# when the script ends; first_line waits for a process's first output line. The
# display, the panel stand-in, the private home, session bus and keyring the
# scripts share start here.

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

# What the app meets when it is measured (scripts/bench.sh): a display of our
# own with a tray host, the real X11 path rather than the offscreen one the
# tests use, a throw-away home (the app's support folder and keyring start
# empty, and the real home is never touched) and the panel stand-in with the
# app pointed at it.
start_bench_world() {
  start_xvfb tray
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  start_panel_standin
}

# Makes a private home under $scratch/home and exports it: HOME, the XDG
# folders (config, share, cache, and the runtime folder, 0700) and
# TIDEWELL_XVFB_HOME, so a test can keep its files there instead of making a
# home of its own. The session bus below hands the same folders to what it
# starts, which is why a test must not move XDG_CONFIG_HOME or
# XDG_RUNTIME_DIR afterwards.
make_private_home() {
  local home="$scratch/home"
  mkdir -p "$home/config" "$home/share" "$home/cache" "$home/run"
  chmod 700 "$home/run"
  export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/share"
  export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TIDEWELL_XVFB_HOME="$home"
}

# Whether the session bus has an owner for a name (without starting one).
bus_name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# Starts a private D-Bus session bus in the private home (make_private_home
# first) and exports its address. gsettings keeps its values in dconf there:
# the dconf service the bus starts on demand writes under the private
# XDG_CONFIG_HOME, so `gsettings get` in the same session reads what the app
# set; it ends by itself when the bus goes. Fails when the desktop's proxy
# schema is missing.
start_session_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$scratch/bus" \
    >"$scratch/bus.log" 2>&1 &
  started+=($!)
  DBUS_SESSION_BUS_ADDRESS=$(first_line "$scratch/bus" dbus-daemon) || return 1
  export DBUS_SESSION_BUS_ADDRESS GSETTINGS_BACKEND=dconf
  if ! gsettings list-keys org.gnome.system.proxy >/dev/null; then
    echo "$(basename "$0"): gsettings has no org.gnome.system.proxy schema" >&2
    return 1
  fi
}

# Starts a throw-away keyring (the secret service) on the session bus, unlocked
# with a password of no value, and waits until it answers there.
start_keyring() {
  printf %s throwaway |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$scratch/keyring.log" 2>&1 &
  started+=($!)
  local i
  for ((i = 0; i < 200; i++)); do
    bus_name_owned org.freedesktop.secrets && return 0
    sleep 0.05
  done
  echo "$(basename "$0"): the keyring did not start; its output:" >&2
  cat "$scratch/keyring.log" >&2 || true
  return 1
}

# Runs a program inside a private D-Bus session with an unlocked, throw-away
# keyring; the session, and the keyring with it, end when the program does.
run_with_keyring() {
  dbus-run-session -- bash -c '
    printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' bash "$@"
}
