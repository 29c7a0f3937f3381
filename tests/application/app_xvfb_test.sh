#!/usr/bin/env bash
# The real app on an Xvfb display with a tray host, a private session bus
# with the desktop's settings (gsettings in dconf) and a throw-away keyring
# (tests/support/with-xvfb.sh --tray --keyring), and the engine stand-in
# beside it: it shows its window, a second copy ends with 0 without starting
# an engine, and SIGTERM ends it with 0, its engine stopped and reaped,
# leaving no system-proxy note behind. A second launch brings a window hidden
# in the tray back; a SIGTERM sent before the app could listen still leaves
# through the exit. Then once more in Persian (the system's language, as no
# language is stored), right to left; then with a damaged settings file,
# whose question shows in the drawn window; last against the panel stand-in:
# the sign-in page takes the demo account from the keyboard and "/home"
# replaces it; a hot key connects, which points the desktop's proxy at the
# engine, and SIGTERM puts back the proxy the user had before. Saves
# screenshots of the display in <bin>/../screenshots: app-window.png,
# app-window-fa.png, app-damaged-settings.png, app-signin.png and
# app-home.png. Waits are safety limits.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/real-window.sh"
real_window_setup "${1:?the bin folder}"
panel_pid=
trap '[ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null' EXIT
export QT_QPA_PLATFORM=xcb
export TIDEWELL_BENCH_MARKS="$home/marks" TIDEWELL_STANDIN_RECORD="$home/engine-lines"
log="$home/app.log"
fail() { echo "FAIL: $*"; cat "$log" 2>/dev/null | tail -20; exit 1; }

# Starts the app (with the environment given) and waits for its first frame.
start_app() {
  rm -f "$home/marks"
  env "$@" "$bin/Tidewell" >"$log" 2>&1 &
  app=$!
  for ((i = 0; i < 300; i++)); do [ -s "$home/marks" ] && break; sleep 0.1; done
  grep -q '^first-frame ' "$home/marks" || fail "the window was never drawn"
}

# Whether the app's main window (by its title) is mapped on the display.
window_viewable() {
  local id
  for id in $(xwininfo -root -tree | grep -F "潮井加速器" | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# Ends the app with SIGTERM and waits for it: it leaves with 0.
# How long it took goes to exit_ms, for the summary line only.
end_app() {
  local code began
  engines=$(pgrep -P "$app" || true)
  began=$(date +%s%N)
  kill -TERM "$app"
  wait "$app"
  code=$?
  exit_ms=$((($(date +%s%N) - began) / 1000000))
  [ "$code" -eq 0 ] || fail "the app ended with $code after SIGTERM"
  grep -q "leaving on signal 15" "$log" || fail "SIGTERM did not run the exit"
}

# What end_app left: every exit step ended in time, the engine child was
# stopped and reaped (not killed by Qt at the end), no system-proxy note.
check_left_cleanly() {
  local pid
  grep -E "exit watchdog|ran out of its|退出过程中发生错误" "$log" && fail "an exit step did not end"
  grep -q "Destroyed while process" "$log" && fail "the engine outlived the exit sequence"
  for pid in $engines; do
    kill -0 "$pid" 2>/dev/null && fail "engine process $pid outlived the app"
  done
  [ -e "$home/share/Tidewell/system_proxy.json" ] && fail "a system-proxy note was left behind"
}

stop_app() {
  end_app
  check_left_cleanly
}

start_app LANG=en_US.UTF-8
import -window root "$shots/app-window.png" || echo "note: no screenshot taken"

# The first frame comes before the start-up that starts the engine: the
# engine is counted once it runs and has been spoken to.
for ((i = 0; i < 300; i++)); do
  pgrep -P "$app" >/dev/null && [ -s "$home/engine-lines" ] && break
  sleep 0.1
done
[ -s "$home/engine-lines" ] || fail "the engine was never started"
lines_before=$(wc -l <"$home/engine-lines" 2>/dev/null || echo 0)
engines_before=$(pgrep -c -P "$app" || true)
"$bin/Tidewell" >"$home/second.log" 2>&1
second=$?
[ "$second" -eq 0 ] || fail "the second copy ended with $second"
grep -q "connected" "$home/second.log" && fail "the second copy started an engine"
[ "$(pgrep -c -P "$app" || true)" = "$engines_before" ] || fail "an engine was added"

stop_app

# A window hidden in the tray comes back at a second launch (its dialogs
# would otherwise wait unseen).
log="$home/tray.log"
start_app LANG=en_US.UTF-8 TIDEWELL_BENCH_HIDE_AFTER_MS=0
for ((i = 0; i < 300; i++)); do window_viewable || break; sleep 0.1; done
window_viewable && fail "the window did not go to the tray"
"$bin/Tidewell" >"$home/second.log" 2>&1 || fail "the second copy failed"
for ((i = 0; i < 300; i++)); do window_viewable && break; sleep 0.1; done
window_viewable || fail "a second launch left the window in the tray"
stop_app

# A SIGTERM there before the app could listen (held back across exec by a
# blocked mask, so it is pending at the first instruction) still ends it
# through the exit sequence, with 0.
log="$home/early.log"
/usr/bin/python3 - "$bin/Tidewell" "$log" <<'PY'
import os, signal, sys, time
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
pid = os.fork()
if pid == 0:
    out = os.open(sys.argv[2], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.dup2(out, 1)
    os.dup2(out, 2)
    os.execv(sys.argv[1], [sys.argv[1]])
os.kill(pid, signal.SIGTERM)
deadline = time.monotonic() + 60  # a safety limit
while time.monotonic() < deadline:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        code = os.waitstatus_to_exitcode(status)
        sys.exit(code if code >= 0 else 128 - code)
    time.sleep(0.05)
os.kill(pid, signal.SIGKILL)
os.waitpid(pid, 0)
sys.exit(124)
PY
early=$?
[ "$early" -eq 0 ] || fail "an early SIGTERM ended the app with $early"
grep -q "leaving on signal 15" "$log" || fail "an early SIGTERM skipped the exit sequence"

log="$home/app-fa.log"
start_app LANG=fa_IR.UTF-8 LANGUAGE=fa QT_LOGGING_RULES=tw.l10n.debug=true
grep -q 'interface language "fa"' "$log" || fail "the app did not take Persian from the system"
import -window root "$shots/app-window-fa.png" || echo "note: no screenshot taken"
stop_app

# A damaged settings file: the question appears in the drawn window instead
# of ending the app at every start, and a SIGTERM while it waits still
# leaves through the exit with 0.
log="$home/damaged.log"
mkdir -p "$home/share/Tidewell"
printf '{"config": "{damaged' >"$home/share/Tidewell/shared_preferences.json"
start_app LANG=en_US.UTF-8
import -window root "$shots/app-damaged-settings.png" || echo "note: no screenshot taken"
grep -q "The preferences store could not be opened" "$log" || fail "the damaged settings were not noticed"
stop_app
rm -f "$home/share/Tidewell/shared_preferences.json"

# The panel stand-in, offering no newer version (no update dialog over the page).
"$bin/panel-standin" --port 0 --update-version 0.0.1 >"$home/panel" 2>"$home/panel.log" &
panel_pid=$!
for ((i = 0; i < 300; i++)); do [ "$(wc -l <"$home/panel")" -ge 2 ] && break; sleep 0.1; done
panel=$(head -n 1 "$home/panel")
read -r _ _ email password < <(sed -n 2p "$home/panel")
[ -n "$password" ] || fail "the panel stand-in did not start"
export TIDEWELL_REMOTE_CONFIG_URL="$panel/config.json" TIDEWELL_REMOTE_CONFIG_DNS_NAME=config.tidewell.test
export TIDEWELL_DOH_ALIDNS_URL="$panel" TIDEWELL_DOH_CLOUDFLARE_URL="$panel"
export TIDEWELL_UPDATE_MANIFEST_URL="$panel/update.json"
# The customer's own proxy (a PAC setting, with hosts of its own under it)
# and a hot key that connects: Ctrl+Shift+F9 (HID usage 0x42).
set_customers_proxy
users_proxy=$(proxy_setting)
mkdir -p "$home/share/Tidewell"
printf '%s' '{"config": "{\"hotKeyActions\": [{\"action\": \"start\", \"key\": 458818, \"modifiers\": [\"control\", \"shift\"]}]}"}' \
  >"$home/share/Tidewell/shared_preferences.json"
# The app's gsettings answers 50 ms late, as a busy desktop's does: the
# dozen runs that put the proxy back then take well over half a second.
mkdir -p "$home/slow-bin"
printf '#!/bin/sh\nsleep 0.05\nexec %s "$@"\n' "$(command -v gsettings)" >"$home/slow-bin/gsettings"
chmod +x "$home/slow-bin/gsettings"
log="$home/app-signin.log"
start_app LANG=en_US.UTF-8 PATH="$home/slow-bin:$PATH"
# The page found the panel (its host probe) before anything is typed.
for ((i = 0; i < 300; i++)); do
  curl -s "$panel/__admin/requests?path=/api/v1/guest/comm/config" | grep -q '"GET"' && break
  sleep 0.1
done
sleep 0.5
import -window root "$shots/app-signin.png" || echo "note: no screenshot taken"
wid=$(xdotool search --onlyvisible --class Tidewell | head -n 1)
[ -n "$wid" ] || fail "no window to type into"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool type --delay 20 "$email"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
# A limit against a hang only: a loaded two-core machine signs in slowly.
for ((i = 0; i < 600; i++)); do grep -q 'opened /home as the only page' "$log" && break; sleep 0.1; done
grep -q 'opened /home as the only page' "$log" || fail "the demo account did not reach /home"
grep -qF "$password" "$log" && fail "the password reached the log"
sleep 0.5
import -window root "$shots/app-home.png" || echo "note: no screenshot taken"

# Connected, the desktop's proxy points at the engine's port; SIGTERM puts
# the customer's own back, every key of it, before the engine stops.
grep -q "hot key.*not registered\|hot keys: " "$log" && fail "the hot key was refused"
xdotool key --clearmodifiers ctrl+shift+F9
for ((i = 0; i < 300; i++)); do
  [ "$(gsettings get org.gnome.system.proxy mode)" = "'manual'" ] &&
    [ "$(gsettings get org.gnome.system.proxy.socks port)" = 7890 ] && break
  sleep 0.1
done
connected_proxy=$(proxy_setting)
grep -q "proxy.http host '127.0.0.1'" <<<"$connected_proxy" &&
  grep -q "proxy mode 'manual'" <<<"$connected_proxy" ||
  fail "connecting did not set the desktop's proxy: $connected_proxy"
[ -e "$home/share/Tidewell/system_proxy.json" ] || fail "no note of the proxy the app set"
end_app
left_proxy=$(proxy_setting)
[ "$left_proxy" = "$users_proxy" ] ||
  fail "the desktop's proxy was not put back after SIGTERM:
$(diff <(echo "$users_proxy") <(echo "$left_proxy"))"
check_left_cleanly
echo "the app started, showed its window, refused a second copy and left cleanly ($lines_before engine lines); so it did in Persian; the demo account signed in to /home, connected and quit in $exit_ms ms with the desktop's proxy put back"
