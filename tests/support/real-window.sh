# Sourced by the real-window tests (tests/application/app_xvfb_test.sh, the
# journeys), which run through tests/support/with-xvfb.sh --tray --keyring.

# real_window_setup BIN: the build's bin folder (bin), the screenshots'
# folder beside it (shots) and the private home of with-xvfb.sh (home): the
# session bus's settings service writes under its XDG folders, so the app
# and gsettings here must use them.
real_window_setup() {
  bin=$1
  shots="$bin/../screenshots"
  mkdir -p "$shots"
  home=${TIDEWELL_XVFB_HOME:-}
  if [ -z "$home" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    echo "FAIL: run through tests/support/with-xvfb.sh --tray --keyring"
    exit 1
  fi
}

# The desktop's proxy setting, read and set with gsettings in the private
# session.

# The desktop's proxy setting, one "schema key value" line per key the app
# writes.
proxy_setting() {
  local schema key
  for schema in org.gnome.system.proxy.http org.gnome.system.proxy.https \
    org.gnome.system.proxy.socks; do
    for key in host port; do echo "$schema $key $(gsettings get "$schema" "$key")"; done
  done
  for key in ignore-hosts mode; do
    echo "org.gnome.system.proxy $key $(gsettings get org.gnome.system.proxy "$key")"
  done
}

# The customer's own proxy: a PAC setting, with hosts of its own under it.
set_customers_proxy() {
  gsettings set org.gnome.system.proxy.http host "'proxy.corp.test'"
  gsettings set org.gnome.system.proxy.http port 3128
  gsettings set org.gnome.system.proxy.socks host "'socks.corp.test'"
  gsettings set org.gnome.system.proxy.socks port 1080
  gsettings set org.gnome.system.proxy ignore-hosts "['localhost', '*.corp.test']"
  gsettings set org.gnome.system.proxy mode "'auto'"
}
