#!/usr/bin/env bash
# Journey "first session": a new customer (who turned "minimise on exit"
# and the sliding pages off) closes the update offer, signs in, gets the subscription imported,
# closes the notice, connects from the dashboard, switches to Global, signs
# out and quits while still connected: the engine is gone, the desktop's
# proxy is the customer's own again and the settings are saved.
source "$(dirname "${BASH_SOURCE[0]}")/journey-lib.sh"
journey_begin first-session "${1:?the bin folder}"
panel_start # it offers an update (9.9.0)

set_customers_proxy
customers_proxy=$(proxy_setting)
mkdir -p "$support"
printf '%s' '{"config": "{\"appSetting\": {\"minimizeOnExit\": false, \"isAnimateToPage\": false}}"}' \
  >"$support/shared_preferences.json"

step "the update offer closed, then the sign-in"
app_start
close_update_offer 1-update-offer
type_text "$email"
keys Tab
type_text "$password"
keys Return
poll 30 "the sign-in was never sent" has_request "$signin_path"
[ "$(requests "$signin_path" | jq '.[0]' | signin_password)" = "$password" ] ||
  fail "the sign-in did not carry the typed password"

step "the subscription fetched and imported"
poll 30 "the home page never fetched the subscription" has_request /api/v1/user/getSubscribe
poll 30 "the subscription's profile was never downloaded" has_request /api/v1/client/subscribe
poll 30 "the imported profile never reached the engine" \
  engine_asked updateConfig '(.data | fromjson | ."profile-id") == "data"'
[ -s "$support/profiles/data.yaml" ] || fail "no profile file was stored"
grep -q 'proxies:' "$support/profiles/data.yaml" || fail "the stored profile has no proxies"
# The notice the dashboard pops once per sign-in, after the home check.
poll 30 "the notice never popped up" dimmed
shot 2-notice
keys Escape
poll 10 "Esc did not close the notice" undimmed
shot 3-dashboard

step "connect from the dashboard"
# The notice gave the focus back to the rail's menu button; then come the
# rail's current destination, the bell, the drawer and the connect button.
starts_before=$(engine_count startListener)
keys Tab Tab Tab Tab space
poll 30 "connecting never asked the engine to start" \
  eval '[ "$(engine_count startListener)" -gt "$starts_before" ]'
poll 30 "connecting did not set the desktop's proxy" proxy_is_apps
[ "$(gsettings get org.gnome.system.proxy.socks port)" = 7890 ] ||
  fail "the desktop's proxy does not point at the engine's port"
[ -e "$support/system_proxy.json" ] || fail "no note of the proxy the app set"
shot 4-connected

step "Global mode"
# After the connect button: the column's own stop, the banners (shown once
# the configuration named them, which their pictures' download follows),
# the eye, the server selector, Rule and Global.
poll 30 "the dashboard never showed its banners" has_request /static/banner-1.png
keys Tab Tab Tab Tab Tab Tab space
poll 30 "Global was never asked of the engine" \
  engine_asked updateConfig '(.data | fromjson | .config.mode) == "global"'
shot 5-global

step "sign out"
# Back to the rail's current destination, along it to "My"; its fourth stop
# is the sign-out, whose question starts on Cancel.
for ((i = 0; i < 9; i++)); do keys shift+Tab; done
accounts_before=$(request_count /api/v1/user/info)
keys Down Down space
poll 10 "the \"My\" page never asked for the account" \
  eval '[ "$(request_count /api/v1/user/info)" -gt "$accounts_before" ]'
settle
keys Tab Tab Tab Tab space
poll 10 "the sign-out question never showed" dimmed
shot 6-sign-out-question
signed_in_requests=$(requests "" | jq length)
keys Tab space
poll 10 "the sign-out question did not close" undimmed
poll 30 "the sign-in page never checked the panel again" eval \
  '[ "$(requests "" | jq --argjson n "$signed_in_requests" "[.[\$n:][] | select(.path == \"/api/v1/guest/comm/config\")] | length")" -ge 1 ]'
shot 7-signed-out
tokened=$(requests "" | jq -c --argjson n "$signed_in_requests" \
  '[.[$n:][] | select(.headers.Authorization != null) | .path]')
[ "$tokened" = "[]" ] || fail "requests after signing out carried a token: $tokened"
proxy_is_apps || fail "signing out disconnected (the journey quits while connected)"

step "quit while connected"
engines=$(engine_pids)
[ -n "$engines" ] || fail "no engine is running before the quit"
# From the e-mail field back to the title bar's close button.
settle
keys shift+Tab space
app_wait_exit 30
[ "$app_code" -eq 0 ] || fail "the app ended with $app_code"
for pid in $engines; do
  kill -0 "$pid" 2>/dev/null && fail "engine process $pid outlived the app"
done
left_proxy=$(proxy_setting)
[ "$left_proxy" = "$customers_proxy" ] ||
  fail "the desktop's proxy is not the customer's own after quitting:
$(diff <(echo "$customers_proxy") <(echo "$left_proxy"))"
[ -e "$support/system_proxy.json" ] && fail "a note of the app's proxy was left behind"
jq -e '.config | fromjson | .patchClashConfig.mode == "global"' \
  "$support/shared_preferences.json" >/dev/null ||
  fail "the settings file does not hold the Global mode"
jq -e '.config | fromjson | .appSetting.minimizeOnExit == false' \
  "$support/shared_preferences.json" >/dev/null ||
  fail "the settings file lost the customer's own setting"

journey_end
