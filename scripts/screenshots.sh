#!/usr/bin/env bash
# Collects every screenshot the screen tests can save into one folder, so that
# a change to the screens can be looked at, and compared with the same set
# taken before it:
#
#   scripts/screenshots.sh /tmp/before            # on the old tree
#   scripts/screenshots.sh /tmp/after             # on the new tree
#   scripts/screenshots.sh --compare /tmp/before /tmp/after
#   TIDEWELL_SCREENSHOTS_PURE_BLACK=1 scripts/screenshots.sh /tmp/black
#                                                 # the dark looks in pure black
#
# The first form builds the tree in build/ (or TIDEWELL_BUILD_DIR), runs the
# screenshot tests offscreen and the Xvfb ones under their own display, and
# copies what they saved. The second lists each picture that differs (with
# the number of pixels that differ) or exists on one side only; its exit code
# is 0 when the two sets are the same.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TIDEWELL_BUILD_DIR:-$root/build}

if [ "${1:-}" = --compare ]; then
  before=${2:?the folder taken before}
  after=${3:?the folder taken after}
  differing=0
  while IFS= read -r name; do
    if [ ! -f "$before/$name" ]; then
      echo "only after: $name"
      differing=$((differing + 1))
    elif [ ! -f "$after/$name" ]; then
      echo "only before: $name"
      differing=$((differing + 1))
    else
      # compare prints the count of differing pixels on stderr and exits 1
      # when there are any; a size change is its own message.
      pixels=$(compare -metric AE "$before/$name" "$after/$name" null: 2>&1 || true)
      if [ "$pixels" != 0 ]; then
        echo "differs: $name ($pixels)"
        differing=$((differing + 1))
      fi
    fi
  done < <( { (cd "$before" && ls); (cd "$after" && ls); } | sort -u)
  echo "$differing pictures differ"
  [ "$differing" -eq 0 ]
  exit
fi

out=${1:?the folder to collect the screenshots in}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake --build "$build" -j "$(nproc)"
rm -rf "$build/screenshots"
mkdir -p "$build/screenshots"
export TIDEWELL_SCREENSHOTS=$build/screenshots
for area in ACCOUNT PLANS SETTINGS SHELL SUPPORT; do
  export "TIDEWELL_${area}_SCREENSHOTS=$build/screenshots"
done
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -j "$(nproc)" --timeout 300 \
  -R 'Screen|Screenshot|_xvfb' >"$out.log" 2>&1 || {
  echo "some screenshot tests failed (see $out.log)"
}
cp "$build/screenshots"/*.png "$out"/
echo "$(ls "$out" | wc -l) screenshots in $out"
