#!/usr/bin/env bash
# Journey "first session": a new customer (who turned "minimise on exit"
# and the sliding pages off) closes the update offer, signs in, gets the
# subscription imported, closes the notice, connects from the dashboard,
# chooses another server, switches to Global, orders a plan (Enter pressed
# twice on Buy makes one order) and cancels it from the payment dialog,
# opens a ticket, signs out and quits while still connected: the engine is
# gone, the desktop's proxy is the customer's own again and the settings
# are saved.
#
# first_session.sh BIN [light|dark|fa]: the same journey with the stored
# theme dark or the stored language Persian (right to left); its
# screenshots are journey-first-session[-dark|-fa]-<step>.png.
source "$(dirname "${BASH_SOURCE[0]}")/journey-lib.sh"
look=${2:-light}
app_setting='{"minimizeOnExit": false, "isAnimateToPage": false}'
theme=null
case "$look" in
light) name=first-session ;;
dark)
  name=first-session-dark
  theme='{"primaryColor": 4287317267, "themeMode": "dark", "pureBlack": false}'
  ;;
fa)
  name=first-session-fa
  app_setting='{"locale": "fa", "minimizeOnExit": false, "isAnimateToPage": false}'
  ;;
*)
  echo "FAIL: no look \"$look\" (light, dark or fa)"
  exit 1
  ;;
esac
journey_begin "$name" "${1:?the bin folder}"
case "$look" in
dark) page_surface=0.073 ;;
fa) page_rtl=1 ;;
esac
panel_start # it offers an update (9.9.0)

set_customers_proxy
customers_proxy=$(proxy_setting)
mkdir -p "$support"
jq -n --argjson setting "$app_setting" --argjson theme "$theme" \
  '{config: ({appSetting: $setting} + if $theme then {themeProps: $theme} else {} end | tojson)}' \
  >"$support/shared_preferences.json"

# The demo account's history ends in an unpaid order, which the panel lets
# no new order past: the customer cancelled it on the web before (the
# stand-in's reset would bring it back; the app's requests follow these).
web_token=$(curl -fsS -X POST -H 'Content-Type: application/json' \
  -d "$(jq -n --arg e "$email" --arg p "$password" '{email: $e, password: $p}')" \
  "$panel$signin_path" | jq -r '.data.auth_data') || fail "the web sign-in failed"
for trade_no in $(curl -fsS -H "Authorization: $web_token" "$panel/api/v1/user/order/fetch" |
  jq -r '.data[] | select(.status == 0) | .trade_no'); do
  curl -fsS -X POST -H "Authorization: $web_token" --data-urlencode "trade_no=$trade_no" \
    "$panel/api/v1/user/order/cancel" >/dev/null || fail "the web could not cancel order $trade_no"
done
web_sign_ins=$(request_count "$signin_path")

step "the update offer closed, then the sign-in"
app_start
close_update_offer 01-update-offer
type_sign_in
poll 30 "the sign-in was never sent" eval '[ "$(request_count "$signin_path")" -gt "$web_sign_ins" ]'
[ "$(requests "$signin_path" | jq '.[-1]' | signin_password)" = "$password" ] ||
  fail "the sign-in did not carry the typed password"

step "the subscription fetched and imported"
poll 30 "the home page never fetched the subscription" has_request /api/v1/user/getSubscribe
poll 30 "the subscription's profile was never downloaded" has_request /api/v1/client/subscribe
poll 30 "the imported profile never reached the engine" \
  engine_asked updateConfig '(.data | fromjson | ."profile-id") == "data"'
[ -s "$support/profiles/data.yaml" ] || fail "no profile file was stored"
grep -q 'proxies:' "$support/profiles/data.yaml" || fail "the stored profile has no proxies"
# The notice the dashboard pops once per sign-in, after the home check.
notice_up 30
shot 02-notice
keys Escape
poll 10 "Esc did not close the notice" undimmed
shot 03-dashboard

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
shot 04-connected

step "another server chosen"
# After the connect button: the column's own stop, the eye and the server
# selector, which opens the server sheet. The banners (their pictures are
# fetched once the configuration names them) give way on the default
# window's page, under 700 px high, so they take no stop.
poll 30 "the dashboard never fetched its banners" has_request /static/banner-1.png
keys Tab Tab Tab space
# The connect button glows as long as it is connected: only the sheet's
# head, where its renew button takes the focus, comes to rest.
poll 10 "the server sheet never opened" dimmed
settle_top 260
shot 05-server-sheet
# The sheet starts on its renew button; then come the latency test, the
# close button and the groups' tabs, and the cards, whose focus starts on
# the server in use. Down moves to another card, Enter chooses it.
changes_before=$(engine_count changeProxy)
keys Tab Tab Tab Tab Down Return
poll 10 "choosing a server never asked the engine" \
  eval '[ "$(engine_count changeProxy)" -gt "$changes_before" ]'
chosen=$(jq -r 'select(.method == "changeProxy") | .data | fromjson |
  select(."group-name" == "节点选择") | ."proxy-name"' "$engine_record" | tail -n 1)
[ -n "$chosen" ] && [ "$chosen" != 自动选择 ] ||
  fail "the engine was not asked for another server of 节点选择 (asked: \"$chosen\")"
poll 10 "choosing a server did not close the sheet" undimmed
shot 06-server-chosen

step "Global mode"
# Back on the server selector: Rule, then Global.
keys Tab Tab space
poll 30 "Global was never asked of the engine" \
  engine_asked updateConfig '(.data | fromjson | .config.mode) == "global"'
shot 07-global

step "a plan ordered once, its payment cancelled"
# Back to the rail's current destination, along it to the plans.
for ((i = 0; i < 8; i++)); do keys shift+Tab; done
plan_lists_before=$(request_count /api/v1/user/plan/fetch)
keys Down space
poll 10 "the plans page never asked for the plans" \
  eval '[ "$(request_count /api/v1/user/plan/fetch)" -gt "$plan_lists_before" ]'
settle
shot 08-plans
# The categories' three segments, the page's scroll area, the refresh
# action, the first plan's description, then its Buy, which fetches the
# plan's detail and opens the plan's page.
keys Tab Tab Tab Tab Tab Tab Tab Return
poll 10 "Buy never fetched the plan" \
  eval '[ "$(request_count /api/v1/user/plan/fetch ".params.id == \"1\"")" -ge 1 ]'
settle
shot 09-plan-detail
# The page starts on its back button; then the three periods, the coupon
# field and Check, and Buy now. Enter twice, quickly: one order.
keys Tab Tab Tab Tab Tab Tab
xdotool key --clearmodifiers --delay 0 Return Return
poll 10 "Buy now never made an order" has_request /api/v1/user/order/save
poll 10 "the payment page never loaded the order" has_request /api/v1/user/order/detail
poll 10 "the payment page never loaded the channels" has_request /api/v1/user/order/getPaymentMethod
settle
shot 10-payment
orders=$(request_count /api/v1/user/order/save)
[ "$orders" -eq 1 ] || fail "Enter twice on Buy now sent $orders orders"
order=$(requests /api/v1/user/order/save | jq -c '.[0].params')
jq -e '.plan_id == "1" and .period == "month_price"' <<<"$order" >/dev/null ||
  fail "the order was not the first plan's first period: $order"
trade_no=$(requests /api/v1/user/order/detail | jq -r '.[0].params.trade_no')
# The back button, the page's scroll area, then the channels: the third
# pays by QR code. Its dialog offers "Think again", which asks the panel
# once more and, confirmed, cancels the order.
keys Tab Tab Tab Tab space Tab Return
poll 10 "Pay never checked the order out" has_request /api/v1/user/order/checkout
[ "$(requests /api/v1/user/order/checkout | jq -r '.[0].body | fromjson | .method')" = 3 ] ||
  fail "the checkout did not use the QR-code channel"
poll 10 "the QR-code dialog never showed" dimmed
settle
shot 11-qr-dialog
keys shift+Tab space
poll 10 "Think again never asked for the order's status" has_request /api/v1/user/order/check
settle
shot 12-cancel-question
keys space
poll 10 "the order was never cancelled" has_request /api/v1/user/order/cancel \
  '.body | test("trade_no=")'
cancelled=$(requests /api/v1/user/order/cancel | jq -r '.[-1].body')
[ "$cancelled" = "trade_no=$trade_no" ] ||
  fail "another order was cancelled ($cancelled, not $trade_no)"
poll 10 "the dialogs did not close after the cancel" undimmed
settle
shot 13-order-cancelled
[ "$(request_count /api/v1/user/order/save)" -eq 1 ] || fail "the payment made a second order"
# The payment page closes itself a moment after the cancel; an Esc before
# then closes it in that close's stead and leaves the plan's page up. So
# wait for the line the app logs as it closes the page, and the rest after
# it (the picture alone can't tell: on a loaded machine the window may come
# to rest only after the cancel's message has left too).
poll 10 "the payment page never closed after the cancel" \
  grep -q "payment: the page closes after the cancellation" "$log"
settle

step "a ticket opened"
# Esc leaves the plan's page for the plans, on the first Buy; back along
# the page to the rail's plans, and on to "My". Its stops: the user card's
# three, the sign-out, the orders, the traffic detail, then the tickets.
keys Escape
settle
for ((i = 0; i < 7; i++)); do keys shift+Tab; done
accounts_before=$(request_count /api/v1/user/info)
keys Down space
poll 10 "the \"My\" page never asked for the account" \
  eval '[ "$(request_count /api/v1/user/info)" -gt "$accounts_before" ]'
settle
ticket_lists_before=$(request_count /api/v1/user/ticket/fetch)
keys Tab Tab Tab Tab Tab Tab Tab space
poll 10 "the tickets page never asked for the tickets" \
  eval '[ "$(request_count /api/v1/user/ticket/fetch)" -gt "$ticket_lists_before" ]'
settle
shot 14-tickets
# Past the back button, the create action.
keys Tab space
poll 10 "the ticket form never showed" dimmed
settle # the title field has the focus
subject="Cannot reach Tokyo"
message="Since this morning the Japan server times out."
type_text "$subject"
keys Tab Down Tab # the priority one up: Medium
type_text "$message"
settle
shot 15-ticket-form
keys Tab Tab space # past Cancel, Create
poll 10 "the ticket was never sent" has_request /api/v1/user/ticket/save
ticket=$(requests /api/v1/user/ticket/save | jq -c '.[0].params')
jq -e --arg s "$subject" --arg m "$message" '.subject == $s and .message == $m' \
  <<<"$ticket" >/dev/null || fail "the ticket did not carry what was typed: $ticket"
poll 10 "the ticket form did not close" undimmed
settle
shot 16-ticket-created
[ "$(request_count /api/v1/user/ticket/save)" -eq 1 ] || fail "the ticket was sent more than once"

step "sign out"
# Esc leaves the tickets for "My", on the tickets' entry; back past the
# traffic detail and the orders to the sign-out, whose question starts on
# Cancel.
keys Escape
settle
keys shift+Tab shift+Tab shift+Tab space
poll 10 "the sign-out question never showed" dimmed
shot 17-sign-out-question
signed_in_requests=$(requests "" | jq length)
keys Tab space
poll 10 "the sign-out question did not close" undimmed
poll 30 "the sign-in page never checked the panel again" eval \
  '[ "$(requests "" | jq --argjson n "$signed_in_requests" "[.[\$n:][] | select(.path == \"/api/v1/guest/comm/config\")] | length")" -ge 1 ]'
shot 18-signed-out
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
jq -e --arg p "$chosen" '.config | fromjson | .profiles[0].selectedMap."节点选择" == $p' \
  "$support/shared_preferences.json" >/dev/null ||
  fail "the settings file does not hold the server chosen ($chosen)"
case "$look" in
dark) jq -e '.config | fromjson | .themeProps.themeMode == "dark"' \
  "$support/shared_preferences.json" >/dev/null || fail "the settings file lost the dark theme" ;;
fa) jq -e '.config | fromjson | .appSetting.locale == "fa"' \
  "$support/shared_preferences.json" >/dev/null || fail "the settings file lost the language" ;;
esac

journey_end
