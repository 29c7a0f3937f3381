#!/usr/bin/env bash
# Journey "screen reader's walk": in each of the eight languages (stored in
# the settings, as a customer's choice is), the app joins the session's
# accessibility bus, a customer signs in, and then every page of the rail,
# the "My" page's entries that open a screen and the entries of "Tools and
# settings" are opened through the accessibility tree's own actions, as a
# screen reader does, and closed again with Esc. On every screen the tree of
# showing objects is walked (accessible_walk.py): an actionable control
# without a name, a raw message key, or an English name where the language
# has a text of its own is a finding; the journey prints them all and fails
# if there is any. On the way it opens the server sheet through the node
# card's action and hears the proxy in use as checked, opens a ticket through
# its row's own action, and hears the theme's mode and colour as chosen. One
# screenshot per language: journey-walk-<lang>.png.
#
# screen_reader_walk.sh BIN walks the languages in four groups side by side,
# each group on a display, session bus and home of its own (with-xvfb.sh
# again), one app start per language; screen_reader_walk.sh BIN LANG...
# walks the languages given, one after the other, on the display it has.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -eq 1 ]; then
  bin=$1
  groups=("en fa" "zh_CN vi" "zh_TW ru" "ja ko")
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
  pids=()
  for ((g = 0; g < ${#groups[@]}; g++)); do
    # shellcheck disable=SC2086 # the group's languages are words
    bash "$here/../../support/with-xvfb.sh" --tray --keyring \
      bash "${BASH_SOURCE[0]}" "$bin" ${groups[$g]} >"$logs/$g" 2>&1 &
    pids+=($!)
  done
  status=0
  for ((g = 0; g < ${#groups[@]}; g++)); do
    if ! wait "${pids[$g]}"; then
      # A finding fails the walk. A group that stopped for another reason (a
      # screen that did not close, a tree that never came to rest: the
      # accessibility bus of a loaded machine) is walked once more, alone,
      # and its first failure is printed; a second failure fails the walk.
      if grep -q "findings of a screen reader's walk" "$logs/$g"; then
        status=1
      else
        echo "note: the walk of ${groups[$g]} is repeated after: $(grep -m 1 '^FAIL' "$logs/$g")"
        cat "$logs/$g"
        # shellcheck disable=SC2086 # the group's languages are words
        bash "$here/../../support/with-xvfb.sh" --tray --keyring \
          bash "${BASH_SOURCE[0]}" "$bin" ${groups[$g]} >"$logs/$g" 2>&1 || status=1
      fi
    fi
    cat "$logs/$g"
  done
  exit $status
fi

source "$here/journey-lib.sh"
journey_begin "walk-${2}" "${1:?the bin folder}"
shift
intl="$here/../../../app/l10n/intl"
findings="$home/findings"
: >"$findings"
panel_start
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

walker_pid=
stop_walker() {
  if [ -n "$walker_pid" ]; then
    eval "exec $walker_in>&- $walker_out<&-" 2>/dev/null
    wait "$walker_pid" 2>/dev/null
    walker_pid=
  fi
}
trap 'stop_walker; journey_cleanup' EXIT

# ask COMMAND...: one command to the walker; its answer goes to `answer`,
# and an answer other than "ok" fails the journey.
ask() {
  echo "$*" >&"$walker_in"
  IFS= read -r -t 60 answer <&"$walker_out" || fail "the walker did not answer \"$*\""
  case "$answer" in
  ok*) answer=${answer#ok } ;;
  *) fail "$* -> $answer" ;;
  esac
}

# screen NAME: walks what shows (once it has come to rest); its signature
# goes to `signature`.
screen() {
  shown=$1
  ask walk "$1"
  signature=${answer#* }
}

# open KEY NAME: opens an entry through its accessible action and walks the
# screen it opened.
open() {
  ask press "$1"
  screen "$2"
}

# expect_checked KEY...: on the screen walked last, a reader hears the
# control named by each catalogue text as checked (the chosen one of its
# choice); one that is not is a finding.
expect_checked() {
  local key text list
  ask checked
  list="|$answer|"
  for key in "$@"; do
    ask text "$key"
    text=$answer
    case "$list" in
    *"=$text|"*) ;;
    *) echo "[$lang] $shown: '$text' ($key) is not read as chosen" >>"$findings" ;;
    esac
  done
}

# close: Esc closes the screen walked last (the tree comes to rest as
# another); the next press finds its control on the screen below.
close() {
  keys Escape
  ask leave "$signature" "($shown)"
}

walk_language() {
  local lang=$1 tools entry
  step "$lang"
  rm -rf "$support"
  mkdir -p "$support"
  printf '{"config": "{\\"appSetting\\": {\\"locale\\": \\"%s\\", \\"minimizeOnExit\\": false, \\"isAnimateToPage\\": false}}"}' \
    "$lang" >"$support/shared_preferences.json"
  panel_reset
  override '{"path": "/update.json", "status": 200, "times": -1,
    "json": {"version": "0.0.1", "body": "-", "download_url": "http://127.0.0.1/x"}}'
  app_start
  coproc walker { /usr/bin/python3 "$here/accessible_walk.py" --pid "$app" --lang "$lang" \
    --intl "$intl" --findings "$findings"; }
  walker_pid=$walker_PID walker_in=${walker[1]} walker_out=${walker[0]}

  screen signin
  type_sign_in
  poll 30 "the sign-in was never sent" has_request "$signin_path"
  poll 30 "the home page never fetched the subscription" has_request /api/v1/user/getSubscribe
  # The notice the dashboard pops once per sign-in.
  notice_up 30
  screen notice
  keys Escape
  poll 10 "Esc did not close the notice" undimmed
  screen home

  # The server sheet, opened through the node card's own action: the proxy
  # in use is read as checked.
  ask text nodeSelection
  ask pressstart "$answer"
  screen servers
  ask checked
  case "|$answer|" in
  *"|list item="*) ;;
  *) echo "[$lang] servers: no proxy is read as the one in use" >>"$findings" ;;
  esac
  close

  open plans plans
  open my my
  open changePassword change-password
  close
  import -window root "$shots/journey-walk-$lang.png" 2>/dev/null || echo "note: no screenshot in $lang"
  open orders orders
  close
  open trafficDetail traffic-detail
  close
  open myTickets tickets
  # The list worked as a reader does: the row's own action opens the ticket.
  ask pressstart "节点无法连接"
  screen ticket
  close
  screen tickets
  close
  open inviteCodeManagement invite-codes
  close
  open toolsAndSettings tools
  tools=$signature
  for entry in language theme hotkeyManagement override application about; do
    open "$entry" "tools/$entry"
    # Nothing stored: the light mode and the built-in colour are chosen.
    [ "$entry" = theme ] && expect_checked light colorBrown
    close
  done
  signature=$tools
  close
  open dashboard home-again

  stop_walker
  kill -TERM "$app"
  app_wait_exit 30
  [ "$app_code" -eq 0 ] || fail "the app ended with $app_code in $lang"
}

for lang in "$@"; do
  walk_language "$lang"
done

if [ -s "$findings" ]; then
  echo "FAIL [$journey]: $(wc -l <"$findings") findings of a screen reader's walk:"
  cat "$findings"
  exit 1
fi
journey_end
