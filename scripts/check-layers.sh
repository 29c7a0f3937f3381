#!/usr/bin/env bash
# Fails when a layer of the app includes a header of a layer above it (or of
# one it must not know). The layers and what each may include are those of
# docs/layers.md; folders not listed here are not checked. Run by the test
# command (as a CTest test) and on its own.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [platform]="platform"
  [enum]="enum"
  [l10n]="l10n enum"
  [common]="common enum l10n"
  [models]="models common enum l10n"
  [system]="system models common enum l10n platform"
  [clash]="clash system models common enum l10n platform"
  [panel]="panel system models common enum l10n"
  [profiles]="profiles clash system models common enum l10n"
  [inproc]="inproc clash system models common enum l10n platform"
  [reactive]="reactive system common"
  [providers]="providers reactive panel clash system models common enum l10n"
  [controller]="controller providers profiles panel clash system models common enum l10n"
  [ui_support]="ui_support providers reactive system models common enum l10n platform"
  [widgets]="widgets ui_support providers reactive system models common enum l10n"
  [shell]="shell widgets ui_support providers reactive system models common enum l10n platform"
  [manager]="manager shell controller widgets ui_support providers reactive profiles panel clash system models common enum l10n platform"
  [pages]="pages shell controller widgets ui_support providers reactive profiles panel clash system models common enum l10n platform"
  [application]="application pages manager root shell controller widgets ui_support providers reactive inproc profiles panel clash system models common enum l10n platform"
)

wrong=0
for layer in "${!allowed[@]}"; do
  [ -d "app/$layer" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's/.*#include "\([a-z0-9_]*\)\/.*/\1/p' <<< "$line")
    [ -n "$target" ] || continue
    if [ -d "app/$target" ] && [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "$file includes from app/$target/, which app/$layer/ may not use"
      wrong=$((wrong + 1))
    fi
  done < <(git grep -n '#include "[a-z0-9_]*/' -- "app/$layer" || true)
done

if [ "$wrong" -gt 0 ]; then
  echo "$wrong includes point up or across the layers (docs/layers.md)."
  exit 1
fi
echo "Every layer includes only itself and the layers below it."
