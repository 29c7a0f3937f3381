#!/usr/bin/env bash
# Checks what the build cannot about the app's layers. The build already
# refuses an include of a layer a library does not link (each layer has its
# own include folder, cmake/TidewellHelpers.cmake); this script fails when
#   - a folder under app/ is not a row of the layer table in docs/layers.md,
#     or a row names a folder that does not exist;
#   - a file of a layer includes a layer its row does not list under "uses"
#     (the table is the one list of who may use whom; the script reads it,
#     so the two cannot disagree);
#   - a project header is included with <...> (that skips the layer's own
#     folder and hides the header among the system's);
#   - an app header is reached by a relative path ("../x/y.h", "./y.h"),
#     which walks around the include folders, or by a path that climbs out
#     of the layer it names ("models/../panel/x.h" compiles wherever models
#     does, as the layer's include folder links to app/models);
#   - a function returning a task is declared without [[nodiscard]] (a task
#     dropped by accident must not compile), in the app, the helper service
#     and the stand-ins (scripts/house/nodiscard.awk);
#   - a co_await's operand is a call ("co_await f();"): GCC 12 may destroy
#     a temporary written inside the expression twice, so the task is named
#     in a local first ("auto t = f(); co_await t;");
#   - a widget of the screens (a class of app/pages or app/tabs derived from
#     a widget, and the free functions of its files) waits or reaches out
#     itself: a co_await, the panel client or the engine ("context.api",
#     "m_context.engine"), a request() (scripts/house/widget_waits.awk). That
#     is its controller's; the few widgets that must wait are allowed, each
#     with its reason, in the table of docs/screens.md, which the script
#     reads (a row that allows nothing any more is a fault too).
# It reads the files on disk, tracked or not. Run by the test command (as a
# CTest test) and on its own; an optional argument names another tree.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
root=${1:-"$scripts/.."}
cd "$root"

table=docs/layers.md
wrong=0
complain() {
  echo "$1"
  wrong=$((wrong + 1))
}

# The table's rows: | `app/<layer>/` | libraries | uses | links beyond |
declare -A uses=()
row='^ *`app/([a-z0-9_]+)/` *$'
while IFS='|' read -r _ folder _ used _; do
  [[ $folder =~ $row ]] || continue
  layer=${BASH_REMATCH[1]}
  used=${used//,/ }
  read -r -a used <<< "$used"
  [ "${used[*]}" = nothing ] && used=()
  uses[$layer]="$layer ${used[*]}"
done < <(grep '^| *`app/' "$table")

if [ ${#uses[@]} -eq 0 ]; then
  echo "$table has no layer table (rows of the form | \`app/<layer>/\` | ... |)."
  exit 1
fi

for dir in app/*/; do
  layer=${dir#app/}
  layer=${layer%/}
  [ -n "${uses[$layer]+set}" ] || complain "app/$layer/ is not a row of the layer table in $table"
done
for layer in "${!uses[@]}"; do
  [ -d "app/$layer" ] || complain "$table lists app/$layer/, which does not exist"
  for used in ${uses[$layer]}; do
    [ -n "${uses[$used]+set}" ] || complain "$table: app/$layer/ uses \"$used\", which is not a layer"
  done
done

sources() { find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) -print0; }

# Includes of a layer its row does not list (one pass over every file).
rows=$(for layer in "${!uses[@]}"; do echo "$layer ${uses[$layer]}"; done)
while IFS= read -r complaint; do
  complain "$complaint"
done < <(sources app | xargs -0 -r grep -nH '^ *# *include *"[a-z0-9_]*/' |
  awk -v rows="$rows" -v table="$table" '
    BEGIN {
      n = split(rows, lines, "\n")
      for (i = 1; i <= n; i++) {
        k = split(lines[i], names, " ")
        known[names[1]] = 1
        for (j = 2; j <= k; j++) allowed[names[1] " " names[j]] = 1
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      split(file, parts, "/"); layer = parts[2]
      target = $0; sub(/^[^:]*:[0-9]*: *# *include *"/, "", target); sub(/\/.*/, "", target)
      if ((layer in known) && (target in known) && !((layer " " target) in allowed))
        printf "%s includes from app/%s/, which app/%s/ does not use (%s)\n", file, target, layer, table
    }' || true)

# Project headers in angle brackets, anywhere in the project's own code.
layers_alt=$(tr ' ' '\n' <<< "${!uses[*]}" | sort | paste -sd'|')
project_dirs=()
for dir in app tests tools bench service; do
  [ -d "$dir" ] && project_dirs+=("$dir")
done
while IFS= read -r line; do
  complain "${line%%:*}: a project header in angle brackets (write \"...\"): ${line#*:*:}"
done < <(sources "${project_dirs[@]}" | xargs -0 -r grep -nHE "^ *# *include *<($layers_alt)/" || true)

# Relative includes: none in the app; elsewhere none that reaches into it.
while IFS= read -r line; do
  complain "${line%%:*}: a relative include in the app (include \"<layer>/name.h\"): ${line#*:*:}"
done < <(sources app | xargs -0 -r grep -nHE '^ *# *include *"\.\.?/' || true)
while IFS= read -r line; do
  complain "${line%%:*}: reaches into the app by a relative path: ${line#*:*:}"
done < <(sources "${project_dirs[@]}" | xargs -0 -r grep -nHE '^ *# *include *"(\.\./)+app/' || true)

# Paths that climb out of the layer they name.
while IFS= read -r line; do
  complain "${line%%:*}: an include that climbs out of the layer it names: ${line#*:*:}"
done < <(sources app | xargs -0 -r grep -nHE '^ *# *include *"[^"]*/\.\.?/' || true)

# Tasks: [[nodiscard]] on every task-returning function, no call as a
# co_await's operand. The product's code: the app, the helper service, the
# stand-ins.
task_dirs=()
for dir in app service tools; do
  [ -d "$dir" ] && task_dirs+=("$dir")
done
while IFS= read -r line; do
  complain "$line"
done < <(sources "${task_dirs[@]}" | xargs -0 -r awk -f "$scripts/house/nodiscard.awk" || true)
while IFS= read -r line; do
  complain "${line%%:*}: co_await of a call (name the task in a local first): ${line#*:*:}"
done < <(sources "${task_dirs[@]}" |
  xargs -0 -r grep -nHE '^[^/]*\bco_await[[:space:]]+[A-Za-z_][A-Za-z0-9_:.>-]*[[:space:]]*(<[^;]*>)?[[:space:]]*\(' || true)

# Waits and outside calls in the screens' widgets, less the allowed ones.
screens_doc=docs/screens.md
allowed=""
if [ -f "$screens_doc" ]; then
  allowed=$(grep -E '^\| *`app/(pages|tabs)/[^`]+` *\| *`[^`]+` *\|' "$screens_doc" |
    sed -E 's/^\| *`([^`]+)` *\| *`([^`]+)`.*/\1 \2/' || true)
fi
mapfile -d '' -t app_files < <(sources app)
mapfile -d '' -t screen_files < <(sources app/pages app/tabs 2>/dev/null || true)
while IFS= read -r line; do
  complain "$line"
done < <(awk -v allowed="$allowed" -f "$scripts/house/widget_waits.awk" \
  pass=1 "${app_files[@]}" pass=2 "${screen_files[@]}" || true)

if [ "$wrong" -gt 0 ]; then
  echo "$wrong faults in the layers ($table)."
  exit 1
fi
echo "Every layer of the app is listed in $table and includes only what its row allows."
