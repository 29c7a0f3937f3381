#!/usr/bin/env bash
# The real app on an Xvfb display with a tray host (tests/support/with-xvfb.sh,
# TIDEWELL_XVFB_TRAY=1) and the engine stand-in beside it: it shows its
# window, a second copy ends with 0 without starting an engine, and SIGTERM
# ends it with 0 leaving no system-proxy note behind. Saves a screenshot of
# the display as <bin>/../screenshots/app-window.png. Waits are safety limits.
set -uo pipefail
bin=${1:?the bin folder}
shots="$bin/../screenshots"
mkdir -p "$shots"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/share"
export XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=xcb
export TIDEWELL_BENCH_MARKS="$home/marks" TIDEWELL_STANDIN_RECORD="$home/engine-lines"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; cat "$home/app.log" 2>/dev/null | tail -20; exit 1; }

"$bin/Tidewell" >"$home/app.log" 2>&1 &
app=$!
for ((i = 0; i < 300; i++)); do [ -s "$home/marks" ] && break; sleep 0.1; done
grep -q '^first-frame ' "$home/marks" || fail "the window was never drawn"
import -window root "$shots/app-window.png" || echo "note: no screenshot taken"

lines_before=$(wc -l <"$home/engine-lines" 2>/dev/null || echo 0)
engines_before=$(pgrep -c -P "$app" || true)
"$bin/Tidewell" >"$home/second.log" 2>&1
second=$?
[ "$second" -eq 0 ] || fail "the second copy ended with $second"
grep -q "connected" "$home/second.log" && fail "the second copy started an engine"
[ "$(pgrep -c -P "$app" || true)" = "$engines_before" ] || fail "an engine was added"

kill -TERM "$app"
wait "$app"
code=$?
[ "$code" -eq 0 ] || fail "the app ended with $code after SIGTERM"
grep -q "leaving on signal 15" "$home/app.log" || fail "SIGTERM did not run the exit"
[ -e "$home/share/Tidewell/system_proxy.json" ] && fail "a system-proxy note was left behind"
echo "the app started, showed its window, refused a second copy and left cleanly ($lines_before engine lines)"
