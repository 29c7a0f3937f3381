#!/usr/bin/env bash
# The first chat page of fresh starts of the real app, each on the Xvfb
# display of tests/support/with-xvfb.sh (no window manager) against the
# panel stand-in, which plays the Crisp provider. Each start: the sign-in page
# is drawn, a click on its headset button opens the Crisp page, whose chat
# starts (the stand-in's client script reports in); the window keeps the
# keyboard focus, draws the chat in place of the spinner, takes a click into
# the web view and leaves the page on Esc, drawing the sign-in page again;
# SIGTERM ends the app with 0.
#
# Usage: chat_first_page_xvfb_test.sh <bin folder> [starts] (default 10; the
# test command runs fewer). A failed start leaves the screen in
# <bin>/../screenshots/chat-first-page-failed.png. Waits are safety limits.
set -uo pipefail
bin=${1:?the bin folder}
starts=${2:-10}
shots="$bin/../screenshots"
mkdir -p "$shots"
home=$(mktemp -d)
panel_pid=
app=
stop_leftovers() {
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
  [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null
  rm -rf "$home"
}
trap stop_leftovers EXIT
export XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb LANG=en_US.UTF-8
export TIDEWELL_BENCH_MARKS="$home/marks"
# The tests run as root, where the engine's sandbox refuses to start.
export QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
log="$home/app.log"
run=0
fail() {
  echo "FAIL (start $run of $starts): $*"
  timeout 10 import -window root "$shots/chat-first-page-failed.png" 2>/dev/null
  tail -30 "$log" 2>/dev/null
  exit 1
}

"$bin/panel-standin" --port 0 --update-version 0.0.1 >"$home/panel" 2>"$home/panel.log" &
panel_pid=$!
for ((i = 0; i < 100; i++)); do [ "$(wc -l <"$home/panel")" -ge 2 ] && break; sleep 0.1; done
panel=$(head -n 1 "$home/panel")
[ -n "$panel" ] || fail "the panel stand-in did not start"
export TIDEWELL_REMOTE_CONFIG_URL="$panel/config.json" TIDEWELL_REMOTE_CONFIG_DNS_NAME=config.tidewell.test
export TIDEWELL_DOH_ALIDNS_URL="$panel" TIDEWELL_DOH_CLOUDFLARE_URL="$panel"
export TIDEWELL_UPDATE_MANIFEST_URL="$panel/update.json"
export TIDEWELL_CRISP_EMBED_ORIGIN="$panel" TIDEWELL_CRISP_CLIENT_ORIGIN="$panel"

# The window's id now: the first web view makes Qt replace the native window.
window_id() { xdotool search --onlyvisible --class Tidewell 2>/dev/null | head -n 1; }
requests() { curl -s "$panel/__admin/requests?path=$1" | grep -o '"method"' | wc -l; }
reports() { curl -s "$panel/__admin/requests?path=/__chat/report" | grep -c "$1"; }
# Takes a picture of the window; the counts below read the last one. The
# picture holds the whole display for a moment (the app's drawing waits),
# so it is taken only once a second, and never while the engine starts.
shoot() {
  # A limit: import waits for a click when the window went meanwhile.
  timeout 10 import -window "$(window_id)" "$home/window.png" 2>/dev/null
}
# Pixels of the app's primary colour (the spinner, the sign-in button) in a
# part of the window: <width>x<height>+<x>+<y>.
primary_pixels() {
  convert "$home/window.png" -crop "$1" +repage -fuzz 12% -fill '#924B19' -opaque '#924B19' \
    -format %c histogram:info: | grep -i '#924B19' | awk '{s += $1} END {print s + 0}'
}
# Dark pixels (text) in a part of the window.
dark_pixels() {
  convert "$home/window.png" -crop "$1" +repage -colorspace gray -threshold 50% \
    -format '%[fx:round((1-mean)*w*h)]' info:
}
# Polls a condition: every 0.2 s, at most $1 seconds.
poll() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 5; i++)); do "$@" && return 0; sleep 0.2; done
  return 1
}
# The same once a second, for the conditions that take a picture.
poll_pictures() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 1; done
  return 1
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(window_id)" ]; }
# The stand-in's chat page in place of the spinner: its text, no spinner.
chat_drawn() {
  shoot && [ "$(primary_pixels 900x480+0+120)" -eq 0 ] && [ "$(dark_pixels 900x480+0+120)" -gt 500 ]
}
# The sign-in page's button.
signin_drawn() { shoot && [ "$(primary_pixels 200x20+420+413)" -gt 1000 ]; }
probed() { [ "$(requests /api/v1/guest/comm/config)" -gt 0 ]; }
embed_requested() { [ "$(requests /chat/embed/)" -gt 0 ]; }
chat_started() { [ "$(reports crisp-ready)" -gt 0 ]; }

started_at=$(date +%s)
for ((run = 1; run <= starts; run++)); do
  [ "$(curl -s -o /dev/null -w '%{http_code}' -X POST -d '' "$panel/__admin/reset")" = 200 ] ||
    fail "the stand-in's request log was not reset"
  rm -rf "$home/home" "$home/marks"
  mkdir -p "$home/home"
  HOME="$home/home" XDG_DATA_HOME="$home/home/share" XDG_CONFIG_HOME="$home/home/config" \
    "$bin/Tidewell" >"$log" 2>&1 &
  app=$!
  poll 30 test -s "$home/marks" || fail "the window was never drawn"
  wid=$(window_id)
  [ -n "$wid" ] || fail "no window"
  # The headset button waits for the remote configuration (until then it
  # only says so): clicked again until the chat page shows.
  poll 30 probed || fail "the panel was never probed"
  opened=0
  for ((i = 0; i < 3 && !opened; i++)); do
    xdotool mousemove --window "$wid" 174 76 click 1
    poll 20 embed_requested && opened=1
  done
  [ "$opened" = 1 ] || fail "the headset button opened no chat page"
  poll 60 chat_started || fail "the chat never started"
  poll_pictures 30 chat_drawn || fail "the chat page was never drawn without its spinner"
  # The web view made Qt replace the window's native window: the window
  # must hold the focus still, or it takes no key and soon stops drawing.
  poll 10 focused || fail "the window lost the keyboard focus (focus on $(xdotool getwindowfocus))"
  # Into the page's empty part, then Esc from inside the web view.
  xdotool mousemove --window "$(window_id)" 450 500 click 1
  xdotool key Escape
  poll_pictures 10 signin_drawn || fail "Esc did not bring the sign-in page back on screen"
  kill -TERM "$app"
  wait "$app"
  code=$?
  app=
  [ "$code" -eq 0 ] || fail "the app ended with $code after SIGTERM"
done
echo "the first chat page opened, kept the focus, drew and left on Esc in $starts of $starts fresh starts ($(($(date +%s) - started_at)) s)"
