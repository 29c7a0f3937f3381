#!/usr/bin/env bash
# Journey "files": a signed-in customer (logs turned on) follows a
# subscription link from the browser, which opens the profiles page; there
# they add a profile from a file through the real file dialog (the path
# typed, then Enter): it replaces the stored profile and the engine runs
# it. On the logs page they start the export, change their mind (Esc in the
# file dialog: nothing is written, the export button still has the focus),
# then export to a path they type: the file holds the engine's log lines,
# which name the imported profile's group.
source "$(dirname "${BASH_SOURCE[0]}")/journey-lib.sh"
journey_begin files "${1:?the bin folder}"
panel_start --update-version 0.0.1 # no update offer over the page

mkdir -p "$support"
printf '%s' '{"config": "{\"appSetting\": {\"minimizeOnExit\": false, \"isAnimateToPage\": false, \"openLogs\": true}}"}' \
  >"$support/shared_preferences.json"
# The profile the customer keeps in a file, and the one behind the link:
# names of their own, so each is known where it shows up.
profile_file="$home/my profile.yaml"
cat >"$profile_file" <<'EOF'
proxies:
  - {name: Journey 01, type: ss, server: one.journey.test, port: 20001, cipher: aes-256-gcm, password: journey}
  - {name: Journey 02, type: trojan, server: two.journey.test, port: 443, password: journey}
proxy-groups:
  - {name: Journey pick, type: select, proxies: [Journey 01, Journey 02, DIRECT]}
rules:
  - DOMAIN-SUFFIX,local,DIRECT
  - MATCH,Journey pick
EOF
link_profile='proxies:
  - {name: Link 01, type: ss, server: link.journey.test, port: 20002, cipher: aes-256-gcm, password: link}
proxy-groups:
  - {name: Link pick, type: select, proxies: [Link 01, DIRECT]}
rules:
  - MATCH,Link pick
'
override "$(jq -n --arg body "$link_profile" \
  '{path: "/journey/link.yaml", status: 200, times: -1, content_type: "text/yaml", body: $body}')"

step "sign in"
app_start
poll 30 "the sign-in page never found the panel" has_request /api/v1/guest/comm/config
type_sign_in
poll 30 "the sign-in was never sent" has_request "$signin_path"
poll 30 "the subscription's profile was never downloaded" has_request /api/v1/client/subscribe
poll 30 "the imported profile never reached the engine" \
  engine_asked updateConfig '(.data | fromjson | ."profile-id") == "data"'
notice_up 30
keys Escape
poll 10 "Esc did not close the notice" undimmed

step "a subscription link from the browser opens the profiles page"
link="tidewell://install-config?url=$(jq -rn --arg u "$panel/journey/link.yaml" '$u | @uri')"
"$bin/Tidewell" "$link" >"$home/link.log" 2>&1 || fail "the second start did not hand the link over"
poll 30 "the link's question never showed" dimmed
# Keys typed while the question still fades in reach its picture, not its
# buttons: the question comes to rest first (over a blurred picture of the
# page, the whole window does).
settle
shot 1-link-question
# The question starts on Cancel; then comes Confirm.
keys Tab space
poll 30 "the link's profile was never downloaded" has_request /journey/link.yaml
poll 30 "the link's profile was never stored" grep -q 'Link pick' "$support/profiles/data.yaml"
poll 30 "the profiles page never opened" start_edge_dimmed
settle
shot 2-profiles

step "add a profile from a file, through the file dialog"
# The page's sync and sort, then its add button (the sheet brings the
# close, after the list); the add page opens on its first row, "File".
keys Tab Tab Tab space
settle
shot 3-add-profile
validations_before=$(engine_count validateConfig)
updates_before=$(engine_count updateConfig '(.data | fromjson | ."profile-id") == "data"')
keys space
poll 30 "the file dialog never opened" file_dialog_shown
file_dialog_fits || fail "the file dialog is not inside the window: $(file_dialog_geometry)"
dialog_type_path 4-open-dialog "$profile_file"
keys Return
poll 30 "the file dialog did not close on Enter" file_dialog_gone
window_focus_back
poll 30 "the picked file never reached the engine's check" eval \
  '[ "$(engine_count validateConfig)" -gt "$validations_before" ]'
poll 30 "the picked file was never stored as the profile" \
  cmp -s "$profile_file" "$support/profiles/data.yaml"
poll 30 "the engine was never given the picked profile" \
  engine_asked validateConfig '.data | contains("Journey pick")'
poll 30 "the engine never ran the picked profile" eval \
  '[ "$(engine_count updateConfig "(.data | fromjson | .\"profile-id\") == \"data\"")" -gt "$updates_before" ]'
settle
shot 5-imported

step "the logs page: the export cancelled"
# Esc closes the profiles page; the focus is back on the rail's menu
# button, then come the rail's current destination and "Logs".
keys Escape
poll 10 "Esc did not close the profiles page" eval '! start_edge_dimmed'
# Neither the dashboard (its connect button breathes, its banners turn)
# nor the logs page (the engine's lines keep coming) ever rests, and on a
# loaded machine two slow captures straddle one of their frames every time:
# only the title bar and the page's header, which the leaving page's veil
# covered too and which name the page shown, have to come to rest.
settle_top 100
keys Tab Down space
settle_top 100
shot 6-logs
# The page's search, pause and export.
files_in_home() { find "$home" -path "$home/run" -prune -o -type f -print | sort; }
files_before=$(files_in_home)
keys Tab Tab Tab space
poll 30 "the save dialog never opened" file_dialog_shown
file_dialog_fits || fail "the save dialog is not inside the window: $(file_dialog_geometry)"
shot 7-save-dialog
keys Escape
poll 30 "Esc did not close the save dialog" file_dialog_gone
window_focus_back
settle_top 100
# (The dialog keeps its own history in the toolkit's settings file.)
written=$(comm -13 <(echo "$files_before") <(files_in_home) | grep -v '/QtProject\.conf$')
[ -z "$written" ] || fail "the cancelled export wrote: $written"
undimmed || fail "a message came up after the export was cancelled"

step "the logs exported to a typed path"
# The export button kept the focus: Space opens the save dialog again.
keys space
poll 30 "the export button lost the focus after the cancel (no save dialog)" file_dialog_shown
export_path="$home/exported logs.txt"
dialog_type_path 8-save-typed "$export_path"
keys Return
poll 30 "the save dialog did not close on Enter" file_dialog_gone
window_focus_back
poll 30 "nothing was written to the typed path" test -s "$export_path"
poll 10 "the export's message never showed" dimmed
shot 9-exported
grep -q '^Log{logLevel: ' "$export_path" || fail "the exported file holds no log lines"
grep -q 'using Journey pick' "$export_path" ||
  fail "the exported lines do not show the engine running the picked profile"
lines=$(grep -c '^Log{logLevel: ' "$export_path")
step "exported $lines log lines"
keys Escape
poll 10 "Esc did not close the export's message" undimmed

kill -TERM "$app"
app_wait_exit 30
[ "$app_code" -eq 0 ] || fail "the app ended with $app_code"

journey_end
