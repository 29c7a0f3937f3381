#!/usr/bin/env bash
# Fails when a tracked C++ file does not follow .clang-format, the house style.
# Lists the files and says how to mend them. Run by the test command (as a
# CTest test) and on its own.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The project's C++ files: those git tracks, or, in a tree without git (a
# source archive), those of the source folders.
sources() {
  if [ "$(git rev-parse --show-toplevel 2> /dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc'
  else
    find app bench service tests tools \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
      -o -name '*.cc' \) -type f -print0 2> /dev/null | sort -z
  fi
}

total=$(sources | tr -cd '\0' | wc -c)
# Each file's first complaint names it; several clang-format runs at once.
mapfile -t bad < <(sources |
  xargs -0 -P "$(nproc)" -n 16 "$format" --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)

if [ ${#bad[@]} -gt 0 ]; then
  echo "${#bad[@]} of $total C++ files do not follow .clang-format:"
  printf '  %s\n' "${bad[@]}"
  echo "Mend them with: $format -i <file>"
  exit 1
fi
echo "All $total C++ files follow .clang-format."
