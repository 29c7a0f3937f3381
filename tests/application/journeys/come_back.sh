#!/usr/bin/env bash
# Journey "come back": a customer closes the update offer, signs in with
# automatic sign-in ticked and quits; the next start signs in by itself, once,
# with the password that signed in the first time, and shows the update offer
# once although both the start-up and the sign-in page find it.
source "$(dirname "${BASH_SOURCE[0]}")/journey-lib.sh"
journey_begin come-back "${1:?the bin folder}"
panel_start # it offers an update (9.9.0)

step "first start: the update offer, then the sign-in"
app_start
close_update_offer 1-update-offer
shot 2-signin
type_text "$email"
keys Tab
type_text "$password"
# The password's eye, "Remember me", then "Automatic sign-in"; the two
# boxes exclude each other and the automatic one remembers the account too.
keys Tab Tab Tab space
shot 3-signin-ticked
keys Tab Return
poll 30 "the sign-in was never sent" has_request "$signin_path"
poll 30 "the home page never fetched the subscription" has_request /api/v1/user/getSubscribe
shot 4-home
[ "$(request_count "$signin_path")" -eq 1 ] || fail "the first start signed in more than once"
[ "$(requests "$signin_path" | jq '.[0]' | signin_password)" = "$password" ] ||
  fail "the first sign-in did not carry the typed password"
kill -TERM "$app"
app_wait_exit 30
[ "$app_code" -eq 0 ] || fail "the first run ended with $app_code"
grep -q '"autoLogin' "$support/shared_preferences.json" ||
  fail "the settings file does not hold the automatic sign-in"
grep -qF "$password" "$support/shared_preferences.json" &&
  fail "the password was written to the settings file"

step "second start, no update offered: it signs in by itself"
panel_reset
override '{"path": "/update.json", "status": 200, "times": -1,
  "json": {"version": "0.0.1", "body": "-", "download_url": "http://127.0.0.1/x"}}'
app_start
poll 30 "the automatic sign-in was never sent" has_request "$signin_path"
[ "$(requests "$signin_path" | jq '.[0]' | signin_password)" = "$password" ] ||
  fail "the automatic sign-in did not carry the password that signed in"
poll 30 "the home page never fetched the subscription" has_request /api/v1/user/getSubscribe
shot 5-home-again
[ "$(request_count "$signin_path")" -eq 1 ] || fail "the second start signed in more than once"
kill -TERM "$app"
app_wait_exit 30
[ "$app_code" -eq 0 ] || fail "the second run ended with $app_code"

step "third start, the update offered again: shown once, then a sign-in"
panel_reset # the offer is back
app_start
# The start-up's check and the sign-in page's, before its automatic
# sign-in: both find the offer, which takes the automatic sign-in's place.
poll 30 "the sign-in page never checked for an update" eval '[ "$(request_count /update.json)" -ge 2 ]'
poll 30 "the update offer never showed" dimmed
shot 6-update-offer-again
keys Escape
poll 10 "Esc did not close the update offer" undimmed
# At rest (the sign-in button no longer busy), no second offer is over the page.
settle
undimmed || fail "the update offer showed a second time"
shot 7-signin-remembered
has_request "$signin_path" && fail "an automatic sign-in went on under the update offer"
# The fields were locked while the automatic sign-in waited: the focus went
# to the sign-in button, so Enter signs in with the remembered fields.
keys Return
poll 30 "the sign-in with the remembered fields was never sent" has_request "$signin_path"
[ "$(requests "$signin_path" | jq '.[0]' | signin_password)" = "$password" ] ||
  fail "the remembered password was not the one that signed in"
poll 30 "the home page never fetched the subscription" has_request /api/v1/user/getSubscribe
[ "$(request_count "$signin_path")" -eq 1 ] || fail "the third start signed in more than once"
kill -TERM "$app"
app_wait_exit 30
[ "$app_code" -eq 0 ] || fail "the third run ended with $app_code"

journey_end
