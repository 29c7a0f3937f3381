#!/usr/bin/env bash
# The one summary of the test command. Every suite leaves its CTest results
# as a JUnit file in the results folder (ctest --output-junit <folder>/<suite>.xml);
# this adds them all up. Suites named after the folder failed as a whole; one
# that has no failing test in its file (its build broke, it crashed) counts as
# one failure. Prints a line per suite and, last, "N passed, N failed"; exits
# non-zero when anything failed.
#
# Usage: test-summary.sh RESULTS_FOLDER [FAILED_SUITE ...]
set -uo pipefail
results=$1
shift

attribute() { # attribute NAME FILE: the first NAME="n" of the file, 0 when none
  local value
  value=$(grep -o -m1 "$1=\"[0-9]*\"" "$2" | head -n1 | tr -dc '0-9')
  echo "${value:-0}"
}

passed=0
failed=0
shopt -s nullglob
for file in "$results"/*.xml; do
  suite=$(basename "$file" .xml)
  tests=$(attribute tests "$file")
  failures=$(attribute failures "$file")
  skipped=$(( $(attribute skipped "$file") + $(attribute disabled "$file") ))
  ok=$(( tests - failures - skipped ))
  echo "$suite: $ok passed, $failures failed, $skipped skipped"
  passed=$(( passed + ok ))
  failed=$(( failed + failures ))
done
for suite in "$@"; do
  file="$results/$suite.xml"
  if [ ! -f "$file" ] || [ "$(attribute failures "$file")" -eq 0 ]; then
    echo "$suite: did not finish"
    failed=$(( failed + 1 ))
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
