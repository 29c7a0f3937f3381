#!/usr/bin/env bash
# Fails when the build or the package list asks for a library under the GPL.
# The app is sold as a closed program, so no GPL piece may be linked or even
# required to configure it: the YAML editor, for one, is a QPlainTextEdit with
# our own highlighter, not an editor component under the GPL. Each entry
# below is such a library (its Debian package and library names); the build
# files (CMakeLists.txt, *.cmake) and scripts/install-deps.sh may name none.
# Run by the test command (as a CTest test) and on its own.
set -euo pipefail
cd "$(dirname "$0")/.."

# name: a pattern of its package and library names (extended regex, any case)
gpl_only=(
  "QScintilla: qscintilla|qsci"
)

mapfile -d '' files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
  \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print0)
files+=(scripts/install-deps.sh)

wrong=0
for entry in "${gpl_only[@]}"; do
  name=${entry%%:*}
  pattern=${entry#*: }
  while IFS= read -r line; do
    echo "$line: names $name, which is under the GPL"
    wrong=$((wrong + 1))
  done < <(grep -nHiE "$pattern" "${files[@]}" || true)
done

if [ "$wrong" -gt 0 ]; then
  echo "$wrong places ask for a library under the GPL; the app uses none."
  exit 1
fi
echo "The build and the package list name no library under the GPL."
