#!/usr/bin/env bash
# The sanitizer report check: which report files fail the sanitizer run.
set -uo pipefail
check="$(dirname "$0")/../../scripts/sanitizer-reports.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

notice='==1234==Unable to get registers from thread 1240.'
asan='==1234==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010'
lsan='==1234==ERROR: LeakSanitizer: detected memory leaks'
ubsan='app/x.cpp:12:5: runtime error: signed integer overflow'

failures=0
# name | files (separated by ;) | expected exit status
while IFS='|' read -r name files expected; do
  dir="$work/$name"
  mkdir -p "$dir"
  i=0
  IFS=';' read -ra contents <<< "$files"
  for text in "${contents[@]}"; do
    [ -n "$text" ] || continue
    i=$((i + 1))
    printf '%s\n' "${!text}" > "$dir/asan.$i"
  done
  bash "$check" "$dir" > "$dir.out" 2>&1
  status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL $name: exit $status, expected $expected"
    cat "$dir.out"
    failures=$((failures + 1))
  elif [ -n "$files" ] && ! grep -q "${!contents[0]}" "$dir.out"; then
    echo "FAIL $name: the report was not shown"
    failures=$((failures + 1))
  fi
done << 'CASES'
no-reports||0
a-notice-only|notice|0
two-notices|notice;notice|0
an-address-error|asan|1
a-leak|lsan|1
an-undefined-behaviour|ubsan|1
a-notice-and-an-error|notice;asan|1
CASES

[ "$failures" -eq 0 ] && echo "All sanitizer report cases pass."
exit "$failures"
