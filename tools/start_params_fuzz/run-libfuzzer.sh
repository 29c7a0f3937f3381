#!/usr/bin/env bash
# Runs the start-body reader's fuzz target under libFuzzer (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) for a while:
#   tools/start_params_fuzz/run-libfuzzer.sh [seconds]   (default 60)
# Findings land in build-fuzz/findings/. Not part of the test command, which
# runs the short repeatable run of short_run.cpp instead.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus" "$out/findings"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Iservice tools/start_params_fuzz/fuzz_target.cpp service/hub/start_params.cpp \
  -o "$out/start_params_libfuzzer"
"$out/start_params_libfuzzer" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$out/findings/" "$out/corpus"
