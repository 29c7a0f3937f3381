#!/usr/bin/env bash
# Journey "panel faults": the panel fails the subscription fetch of the home
# check, first attempt and every retry, so the retry question comes up; the
# panel has recovered when the customer answers Retry, the subscription is
# imported and the dashboard connects.
source "$(dirname "${BASH_SOURCE[0]}")/journey-lib.sh"
journey_begin panel-faults "${1:?the bin folder}"
panel_start --update-version 0.0.1 # no update offer over the page

step "sign in while the panel fails the subscription"
override '{"path": "/api/v1/user/getSubscribe", "status": 500, "times": -1,
  "json": {"message": "the panel is down for maintenance"}}'
app_start
poll 30 "the sign-in page never found the panel" has_request /api/v1/guest/comm/config
type_sign_in
poll 30 "the sign-in was never sent" has_request "$signin_path"
poll 30 "the home check never retried" eval \
  '[ "$(request_count /api/v1/user/getSubscribe)" -ge 2 ]'
shot 1-retrying
# Between the retries the check's loading overlay dims the window as well.
dialog_up 30 "the retry question never showed after the failed retries"
# The first attempt and its three retries (the dashboard's card may ask too).
fetches=$(request_count /api/v1/user/getSubscribe)
[ "$fetches" -ge 4 ] || fail "the home check asked $fetches times before the question, not 4"
has_request /api/v1/client/subscribe && fail "a profile was downloaded from a failed fetch"
engine_asked updateConfig '(.data | fromjson | ."profile-id") == "data"' &&
  fail "the engine was given a profile from a failed fetch"
shot 2-retry-question

step "the panel is back: Retry"
override '{"path": "/api/v1/user/getSubscribe", "times": -1, "pass_through": true}'
keys Return
poll 30 "Retry never fetched the subscription again" eval \
  '[ "$(request_count /api/v1/user/getSubscribe)" -gt "$fetches" ]'
poll 30 "the subscription's profile was never downloaded" has_request /api/v1/client/subscribe
poll 30 "the imported profile never reached the engine" \
  engine_asked updateConfig '(.data | fromjson | ."profile-id") == "data"'
[ -s "$support/profiles/data.yaml" ] || fail "no profile file was stored"
shot 3-imported

step "the dashboard: its notice, then connect"
notice_up 30
keys Escape
poll 10 "Esc did not close the notice" undimmed
starts_before=$(engine_count startListener)
# The rail's menu button, its current destination, the bell, the drawer and
# the connect button.
keys Tab Tab Tab Tab space
poll 30 "the dashboard's connect button never asked the engine to start" \
  eval '[ "$(engine_count startListener)" -gt "$starts_before" ]'
poll 30 "connecting did not set the desktop's proxy" proxy_is_apps
shot 4-connected
kill -TERM "$app"
app_wait_exit 30
[ "$app_code" -eq 0 ] || fail "the app ended with $app_code"

journey_end
