#!/usr/bin/env bash
# Writes app/application/code_order.txt: the app's own functions that run
# from its start until it waits hidden, in the order a traced start first
# reached them (tw_code_order in cmake/TidewellHelpers.cmake places them side
# by side). Traces two starts of the optimised build under valgrind's
# callgrind, as scripts/bench.sh starts the app (its own display, the panel
# stand-in, a throw-away home and keyring): one with the update offered, one
# without. Run it again after a large change of what the start does; a stale
# list costs memory, never correctness.
#
#   scripts/code-order.sh     (needs valgrind and a configured build-bench/)
#
# valgrind names only the functions of `.text`, so the app is linked without
# the order for the traces, and with it again (from the new list) at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TIDEWELL_BENCH_BUILD_DIR:-$root/build-bench}
bin=$build/bin
list=$root/app/application/code_order.txt
command -v valgrind >/dev/null || { echo "code-order.sh: needs valgrind" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || { echo "code-order.sh: configure build-bench/ first" >&2; exit 2; }

relink() {
  cmake -S . -B "$build" -DTIDEWELL_CODE_ORDER="$1" >/dev/null
  cmake --build "$build" --target tidewell_app >/dev/null
}
scratch=$(mktemp -d)
source scripts/started-processes.sh
trap 'stop_started; rm -rf "$scratch"; relink ON' EXIT
relink OFF
start_bench_world
export TIDEWELL_BENCH_HIDE_AFTER_MS=3000

# One traced start: a plain start first prepares the support folder, as the
# benchmark's first unmeasured run does; the trace is taken once the hidden
# app has been quiet a while (a start under valgrind is about 40 times
# slower), so the way out is not in it.
trace() {
  run_with_keyring bash -c '
    "$1" >/dev/null 2>&1 &
    pid=$!; sleep 12; kill $pid; wait $pid 2>/dev/null || true
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$2" "$1" >/dev/null 2>&1 &
    pid=$!; sleep 100
    callgrind_control -d $pid >/dev/null
    sleep 3; kill $pid; wait $pid 2>/dev/null || true
  ' bash "$bin/Tidewell" "$1"
}
trace "$scratch/offered.out"
curl -s -X POST "$panel/__admin/override" -d '{"path": "/update.json", "method": "GET",
  "status": 200, "times": -1, "json": {"version": "0.0.1", "body": "-",
  "download_url": "'"$panel"'/download/old.exe"}}' >/dev/null
trace "$scratch/quiet.out"

# The traces name functions by symbol; the linker places input sections, and
# a constructor's or destructor's symbol is often an alias in a section named
# after its other variant, so each symbol is looked up in the app's objects.
find "$(dirname "$bin")" \( -name '*.a' -o -name '*.o' \) -path '*/app/*' -print0 |
  xargs -0 objdump -t 2>/dev/null > "$scratch/symbols"

{
  echo "# The input sections of the app's functions that run from its start until"
  echo "# it waits hidden, in the order a traced start first reached them; written"
  echo "# by scripts/code-order.sh and read by tw_code_order"
  echo "# (cmake/TidewellHelpers.cmake)."
  python3 - "$bin/Tidewell" "$scratch/symbols" "$scratch"/quiet.out.1 "$scratch"/offered.out.1 <<'PY'
import re, sys
program, symbols, traces = sys.argv[1], sys.argv[2], sys.argv[3:]
section_of = {}
for line in open(symbols, errors="replace"):
    # A hidden symbol's name follows its visibility ("... .hidden _ZN...").
    m = re.match(r"^[0-9a-f]+ .{7} (\.text\S*)\t[0-9a-f]+ (?:\.\w+ )?(\S+)$", line.rstrip("\n"))
    if m:
        section_of.setdefault(m.group(2), m.group(1))
seen = {}
for path in traces:
    objects, functions, current = {}, {}, None
    for line in open(path, errors="replace"):
        key, _, rest = line.rstrip("\n").partition("=")
        if key not in ("ob", "cob", "fn", "cfn"):
            continue
        m = re.match(r"\((\d+)\)(?: (.*))?$", rest)
        if not m:
            continue
        table = objects if key in ("ob", "cob") else functions
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        if key == "ob":
            current = objects.get(m.group(1))
        elif key == "fn" and current == program:
            # valgrind's own names ("(below main)") have no section.
            section = section_of.get(functions.get(m.group(1)))
            # main and the static initialisers lie together in .text.startup.
            if section and section.startswith(".text.") and not section.startswith(".text.startup"):
                seen.setdefault(section, None)
for section in seen:
    print(section)
PY
} > "$list.new"
mv "$list.new" "$list"
echo "code-order.sh: $(grep -vc '^#' "$list") sections in $list"
