#!/usr/bin/env bash
# Reads the sanitizer report files in a folder (scripts/test-sanitizers.sh
# has the sanitizers write them there) and prints every one. Fails only when
# one holds a real error: an AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer ERROR, or a "runtime error". Notices such as
# LeakSanitizer's "Unable to get registers from thread N" (a thread that
# ended while the leak check stopped the world) stay in the log only.
set -euo pipefail
reports=${1:?usage: sanitizer-reports.sh FOLDER}

compgen -G "$reports/*" > /dev/null || exit 0
failed=0
for file in "$reports"/*; do
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error' \
    "$file"; then
    echo "== Sanitizer report: $file"
    failed=1
  else
    echo "== Sanitizer notice (not an error): $file"
  fi
  cat "$file"
done
exit $failed
