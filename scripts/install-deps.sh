#!/usr/bin/env bash
# Installs every Debian 12 package Tidewell needs to build, test and run.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config ccache g++ git clang-format
  # the linker (much faster than GNU ld on programs with debug information)
  lld
  # Qt and the libraries of the app
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  qtkeychain-qt6-dev qcoro-qt6-dev libqrencode-dev
  libicu-dev nlohmann-json3-dev libyaml-cpp-dev libcpp-httplib-dev libfontconfig-dev
  libgtest-dev libgmock-dev googletest
  # windows under Xvfb, the tray host, screenshots, the secret service
  xvfb xauth dbus-x11 gnome-keyring imagemagick trayer x11-utils
  # a private session bus with the desktop's settings for the Xvfb tests
  # (tests/support/with-xvfb.sh --session): the bus and dbus-send, gsettings,
  # its dconf back end and service, the proxy schema
  dbus-daemon dbus-bin libglib2.0-bin dconf-gsettings-backend dconf-service
  gsettings-desktop-schemas procps
  # a launcher that starts the app with a signal already waiting
  python3-minimal
  # typing into the real window under Xvfb (tw_app_xvfb, the journeys) and
  # reading the panel stand-in's request log and the engine's record (jq)
  xdotool curl jq
  # the screen reader's walk (tests/application/journeys/screen_reader_walk.sh):
  # the accessibility bus the session bus starts and its Python client
  at-spi2-core python3-pyatspi
  # the X11 hot-key grab and its test (key presses through XTEST)
  libxcb1-dev libxcb-xtest0-dev
  # fonts for CJK, Persian and emoji
  fonts-noto-cjk fonts-noto-color-emoji fonts-noto-core fonts-noto-ui-core fonts-farsiweb
  # the icon font of the UI kit (embedded into the app at build time)
  fonts-material-design-icons-iconfont
  # the Windows cross-build and its test runner
  g++-mingw-w64-x86-64-posix wine wine64
  # sources of header-only libraries for the Windows build
  dpkg-dev
  # reading QR codes back in the payment tests
  libzbar-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
