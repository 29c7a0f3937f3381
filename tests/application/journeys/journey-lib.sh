# Sourced by the customer journeys (tests/application/journeys/*.sh): the
# real app in a real window on a display of its own, against the panel
# stand-in and the engine stand-in, driven by the keyboard only. Run each
# journey through tests/support/with-xvfb.sh --tray --keyring, which gives it
# the display, a private home, a session bus with the desktop's settings and
# a throw-away keyring. A journey judges only what can be seen from outside:
# the panel stand-in's request log, the engine stand-in's record, the
# desktop's proxy setting, files in the app's home and the exit code. Every
# wait polls for such evidence; its limit only guards against a hang.

set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../support/real-window.sh"

# journey_begin NAME BIN: the journey's name (its screenshots are
# <bin>/../screenshots/journey-NAME-<step>.png) and the build's bin folder.
journey_begin() {
  journey=$1
  real_window_setup "$2"
  rm -f "$shots/journey-$journey-"*.png # an earlier run's, a failure's among them
  support="$home/share/Tidewell"
  engine_record="$home/engine-lines"
  panel_pid=
  app=
  run=0
  trap journey_cleanup EXIT
  export QT_QPA_PLATFORM=xcb LANG=en_US.UTF-8 LANGUAGE=en
  export TIDEWELL_BENCH_MARKS="$home/marks" TIDEWELL_STANDIN_RECORD="$engine_record"
  journey_started=$(date +%s)
}

journey_cleanup() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  fi
  if [ -n "$panel_pid" ]; then
    kill "$panel_pid" 2>/dev/null
    wait "$panel_pid" 2>/dev/null
  fi
}

fail() {
  echo "FAIL [$journey]: $*"
  shot "failed" >/dev/null 2>&1
  if [ -n "${log:-}" ] && [ -f "$log" ]; then
    echo "--- the app's last lines ($log):"
    tail -25 "$log"
  fi
  exit 1
}

step() { echo "[$journey +$(($(date +%s) - journey_started))s] $*"; }

# shot STEP: a picture of the display beside the build, for a look.
shot() {
  import -window root "$shots/journey-$journey-$1.png" 2>/dev/null ||
    echo "note: no screenshot of $1"
}

# poll LIMIT_SECONDS WHAT COMMAND...: runs the command every 0.1 s until it
# succeeds; after the limit (a guard against a hang, not a timing; counted
# on the clock, as a loaded machine makes each look slower) the journey
# fails naming WHAT.
poll() {
  local limit=$1 what=$2 until
  shift 2
  until=$(($(date +%s) + limit))
  while [ "$(date +%s)" -lt "$until" ]; do
    "$@" && return 0
    sleep 0.1
  done
  "$@" || fail "$what (waited ${limit}s)"
}

# --- the panel stand-in

# panel_start [FLAGS...]: the stand-in on a free port; sets panel, email,
# password and points the app at it.
panel_start() {
  "$bin/panel-standin" --port 0 "$@" >"$home/panel" 2>"$home/panel.log" &
  panel_pid=$!
  poll 10 "the panel stand-in did not start" panel_ready
  panel=$(head -n 1 "$home/panel")
  read -r _ _ email password < <(sed -n 2p "$home/panel")
  export TIDEWELL_REMOTE_CONFIG_URL="$panel/config.json"
  export TIDEWELL_REMOTE_CONFIG_DNS_NAME=config.tidewell.test
  export TIDEWELL_DOH_ALIDNS_URL="$panel" TIDEWELL_DOH_CLOUDFLARE_URL="$panel"
  export TIDEWELL_UPDATE_MANIFEST_URL="$panel/update.json"
  export TIDEWELL_CRISP_EMBED_ORIGIN="$panel" TIDEWELL_CRISP_CLIENT_ORIGIN="$panel"
}
panel_ready() { [ -f "$home/panel" ] && [ "$(wc -l <"$home/panel")" -ge 2 ]; }

# requests PATH: the stand-in's log of the requests to PATH (a JSON list).
requests() { curl -fsS "$panel/__admin/requests?path=$1"; }
# request_count PATH [JQ_FILTER]: how many requests to PATH (that match).
request_count() { requests "$1" | jq "[.[] | select(${2:-true})] | length"; }
has_request() { [ "$(request_count "$@")" -ge 1 ]; }

# override JSON: a scripted answer (POST /__admin/override).
override() {
  curl -fsS -X POST -H 'Content-Type: application/json' -d "$1" "$panel/__admin/override" \
    >/dev/null || fail "the stand-in refused the override $1"
}
# Drops the request log (and the scripted answers; signs every token out).
panel_reset() { curl -fsS -X POST -d "{}" "$panel/__admin/reset" >/dev/null || fail "the stand-in refused the reset"; }

readonly signin_path=/api/v1/passport/auth/login
# The password a sign-in request (from `requests`) carried in its JSON body.
signin_password() { jq -r '.body | fromjson | .password'; }

# --- the app

# app_start [ENV=VALUE...]: starts the app (log: $home/<journey>-<run>.log)
# and waits for its first frame and a window to type into.
app_start() {
  run=$((run + 1))
  log="$home/$journey-$run.log"
  rm -f "$home/marks"
  env "$@" "$bin/Tidewell" >"$log" 2>&1 &
  app=$!
  poll 30 "the window was never drawn" first_frame
  wid=$(xdotool search --onlyvisible --class Tidewell | head -n 1)
  [ -n "$wid" ] || fail "no window to type into"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
}
first_frame() { grep -q '^first-frame ' "$home/marks" 2>/dev/null; }

# app_wait_exit LIMIT: waits for the app to end; sets app_code.
app_wait_exit() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app" 2>/dev/null && fail "the app did not end (waited $1 s)"
  wait "$app"
  app_code=$?
  app=
}

# The engine stand-ins the app started (its children).
engine_pids() { pgrep -P "$app" || true; }

# --- the keyboard

keys() { xdotool key --clearmodifiers --delay 40 "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
# type_sign_in: the demo account's e-mail, Tab, its password, Enter, from
# the sign-in page's e-mail field.
type_sign_in() {
  type_text "$email"
  keys Tab
  type_text "$password"
  keys Return
}

# Whether a dialog is open: its veil (black at 38 %) darkens the whole page
# below the title bar, so a small patch of the page's header at the
# window's end edge, which no dialog covers and no page draws on, turns
# from the page's surface to darker. The look a journey runs in sets the
# surface's brightness (page_surface: light 0.976, dark 0.073) and whether
# the end edge is the left one (page_rtl=1).
page_surface=0.976
page_rtl=0
edge_brightness() {
  local WIDTH=0 HEIGHT=0 x
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
  if [ "$HEIGHT" -le 100 ]; then
    echo 1 # no window (any more): nothing over it
    return
  fi
  x=$((page_rtl ? 2 : WIDTH - 8))
  import -window "$wid" -crop "6x14+$x+43" +repage -format '%[fx:mean]' info: 2>/dev/null ||
    echo 1
}
# Below 85 % of the surface: under the veil (62 % in light, some 71 % in
# dark, where the picture's levels are few).
dimmed() { awk -v b="$(edge_brightness)" -v s="$page_surface" 'BEGIN { exit !(b < 0.85 * s) }'; }
undimmed() { ! dimmed; }

# Whether the window's picture stayed the same since the last call: pages
# that slide, load or fade in have come to rest before a journey counts Tab
# stops through them. (A connected dashboard's clock ticks once a second;
# two pictures a tenth of a second apart mostly agree all the same.)
settle_crop=
settled() {
  local now
  now=$(import -window "$wid" ${settle_crop:+-crop "$settle_crop"} rgb:- 2>/dev/null | md5sum)
  [ "$now" = "${last_picture:-}" ] && return 0
  last_picture=$now
  return 1
}
settle() {
  last_picture=
  poll 20 "the window never came to rest" settled
}
# dialog_up LIMIT WHAT: waits for a dialog over the page: the window under
# the veil and at rest. The sign-in's loading dialog and the home check's
# loading overlay dim the window too, and may be up, or come and go, while
# the journey waits; their spinners keep the picture moving, so neither is
# ever taken for the dialog.
dialog_up() {
  last_picture=
  poll "$1" "$2" eval 'dimmed && settled'
}
# notice_up LIMIT: waits for the notice the dashboard pops once per sign-in.
notice_up() { dialog_up "$1" "the notice never popped up"; }
# settle_top HEIGHT: only the window's top HEIGHT pixels come to rest, for
# a dialog over a page that keeps moving below it (the connected
# dashboard's glowing connect button).
settle_top() {
  settle_crop="10000x$1+0+0"
  settle
  settle_crop=
}

# close_update_offer SHOT: waits for the start-up's update offer, saves a
# picture of it and closes it with Esc.
close_update_offer() {
  poll 30 "the start-up never asked for the update manifest" has_request /update.json
  poll 30 "the update offer never showed" dimmed
  shot "$1"
  keys Escape
  poll 10 "Esc did not close the update offer" undimmed
}

# --- the desktop's proxy and the engine

proxy_is_apps() {
  [ "$(gsettings get org.gnome.system.proxy mode)" = "'manual'" ] &&
    [ "$(gsettings get org.gnome.system.proxy.http host)" = "'127.0.0.1'" ]
}

# engine_asked METHOD [JQ_FILTER]: the engine stand-in was sent METHOD (with
# data matching the filter) at least once.
engine_asked() { [ "$(engine_count "$@")" -ge 1 ]; }
engine_count() {
  [ -f "$engine_record" ] || {
    echo 0
    return
  }
  jq -c --arg m "$1" "select(.method == \$m) | select(${2:-true})" "$engine_record" 2>/dev/null |
    wc -l
}

journey_end() {
  step "passed in $(($(date +%s) - journey_started)) s"
}

# --- the file dialogs (Qt's own, a window of the app's own beside the main
# one) and the pages that slide in from the end side

# The open file dialog's window: the app's visible window that belongs to
# the main one (transient for it). (Not any other window of the app: the
# main window is made anew, under another id, when it is pinned on top.)
file_dialog_find() {
  local id owner
  owner=$(printf '0x%x' "$wid")
  for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    [ "$id" = "$wid" ] && continue
    if xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -qi "window id # $owner\$"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
file_dialog_shown() { file_dialog=$(file_dialog_find) && [ -n "$file_dialog" ]; }
file_dialog_gone() {
  ! xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$file_dialog"
}
file_dialog_geometry() {
  echo "dialog $(xdotool getwindowgeometry "$file_dialog" | tail -n +2 | tr -s ' \n' ' ')," \
    "window $(xdotool getwindowgeometry "$wid" | tail -n +2 | tr -s ' \n' ' ')"
}
# Whether the dialog lies inside the main window.
file_dialog_fits() {
  local X Y WIDTH HEIGHT wx wy ww wh
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$file_dialog")"
  [ "$X" -ge "$wx" ] && [ "$Y" -ge "$wy" ] &&
    [ $((X + WIDTH)) -le $((wx + ww)) ] && [ $((Y + HEIGHT)) -le $((wy + wh)) ]
}
# (Read off the screen: asked for the dialog's own window, the picture
# tool can hold the display's server for good.)
dialog_picture() {
  local X=0 Y=0 WIDTH=0 HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$file_dialog" 2>/dev/null)"
  timeout 10 import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage rgb:- 2>/dev/null | md5sum
}
dialog_settled() {
  local now
  now=$(dialog_picture)
  [ "$now" = "${last_dialog_picture:-}" ] && return 0
  last_dialog_picture=$now
  return 1
}

# dialog_type_path SHOT PATH: once the dialog has come to rest (its folder
# listed), types the path into its file name field (which has the focus, the
# suggested name selected) and waits until the dialog has drawn it: a
# dialog that stopped drawing fails here.
dialog_type_path() {
  local before
  last_dialog_picture=
  poll 20 "the file dialog never came to rest" dialog_settled
  before=$(dialog_picture)
  type_text "$2"
  poll 20 "the file dialog did not draw the typed path" eval '[ "$(dialog_picture)" != "$before" ]'
  last_dialog_picture=
  poll 20 "the file dialog never came to rest after the typing" dialog_settled
  shot "$1"
}

# After a file dialog closed, the desktop hands the keyboard back to the
# window the dialog belonged to (as a window manager does; the display here
# has none).
window_focus_back() { xdotool windowfocus --sync "$wid" 2>/dev/null || true; }

# Whether the veil under a side sheet or a dialog darkens the window's
# start edge (the rail, in a left-to-right language); a side sheet covers
# the end edge that `dimmed` reads.
start_edge_dimmed() {
  local WIDTH=0 HEIGHT=0 b
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
  [ "$HEIGHT" -le 100 ] && return 1
  b=$(import -window "$wid" -crop "8x$((HEIGHT - 100))+4+60" +repage \
    -colorspace gray -format '%[fx:mean]' info: 2>/dev/null || echo 1)
  awk -v b="$b" 'BEGIN { exit !(b < 0.75) }'
}
