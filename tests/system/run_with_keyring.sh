#!/bin/sh
# Runs a test program inside a private D-Bus session with an unlocked,
# throw-away keyring, so the system keychain code can be tested for real.
# Exits 77 (skipped) when the session tools are not installed.
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77
set -e
HOME=$(mktemp -d)
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_RUNTIME_DIR
trap 'rm -rf "$HOME" "$XDG_RUNTIME_DIR"' EXIT
dbus-run-session -- sh -c '
  printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  TIDEWELL_KEYCHAIN_TEST=1 "$@"' sh "$@"
