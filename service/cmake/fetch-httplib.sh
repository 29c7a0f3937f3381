#!/usr/bin/env bash
# Puts cpp-httplib's full single header into <dest>/include for the Windows
# build. Debian's libcpp-httplib-dev ships declarations only (the code is in a
# Linux shared library), so the header comes from the source package of the
# installed version, unpacked with its patches applied. apt runs with a private
# state folder whose deb-src entries are derived from this machine's own apt
# sources; nothing of the system's apt state is changed. apt checks the
# downloaded files against the signed archive index.
set -euo pipefail
dest=$1
state=$dest/apt
rm -rf "$state" "$dest/include"
mkdir -p "$state/etc/sources.list.d" "$state/etc/preferences.d" "$state/lists/partial" \
         "$state/cache/archives/partial" "$state/src" "$dest/include"

# deb-src entries from the machine's apt sources (one-line and deb822 forms).
: > "$state/etc/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$state/etc/sources.list"
fi
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$state/etc/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$f" > "$state/etc/sources.list.d/$(basename "$f")"
done

apt_opts=(
  -o "Dir::Etc::SourceList=$state/etc/sources.list"
  -o "Dir::Etc::SourceParts=$state/etc/sources.list.d"
  -o "Dir::Etc::PreferencesParts=$state/etc/preferences.d"
  -o "Dir::State=$state"
  -o "Dir::State::Lists=$state/lists"
  -o "Dir::Cache=$state/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)
# A source that has no deb-src index only warns; the source step below fails
# clearly if the package cannot be found at all.
apt-get "${apt_opts[@]}" -q update > "$state/update.log" 2>&1 || cat "$state/update.log" >&2

version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev 2>/dev/null || true)
pkg=cpp-httplib
if [ -n "$version" ]; then pkg="cpp-httplib=$version"; fi
(cd "$state/src" && apt-get "${apt_opts[@]}" -q source "$pkg" > "$state/source.log" 2>&1) || {
  cat "$state/source.log" >&2
  # The installed version may have left the archive: take the current one.
  (cd "$state/src" && apt-get "${apt_opts[@]}" -q source cpp-httplib > "$state/source.log" 2>&1) || {
    cat "$state/source.log" >&2
    exit 1
  }
}
header=$(find "$state/src" -maxdepth 2 -name httplib.h | head -n 1)
if [ -z "$header" ] || ! grep -q "inline bool Server::routing" "$header"; then
  echo "fetch-httplib: no full httplib.h in the source package" >&2
  exit 1
fi
cp "$header" "$dest/include/httplib.h"
echo "fetch-httplib: $(grep -m1 CPPHTTPLIB_VERSION "$header")"
