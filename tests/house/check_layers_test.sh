#!/usr/bin/env bash
# scripts/check-layers.sh against a scratch copy of the app and its layer
# table: passes on the copy as it is, and fails, naming the fault, on each
# fault planted in it. The copy has no git: every planted file is untracked.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh_copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/docs" "$scratch/tree/tests/probe"
  cp -r "$here/app" "$scratch/tree/app"
  cp "$here/docs/layers.md" "$scratch/tree/docs/layers.md"
  cp "$here/docs/screens.md" "$scratch/tree/docs/screens.md"
}

# A page of the screens (a widget through the kit's LoadingPage), its
# controller beside it in the same file, and what the page's member runs.
plant_page() {
  mkdir -p "$scratch/tree/app/tabs/probe"
  cat > "$scratch/tree/app/tabs/probe/probe_page.h" <<'EOF'
#pragma once
#include "widgets/loading_page.h"
namespace tw {
class ProbeController : public QObject {
public:
    [[nodiscard]] QCoro::Task<void> load();
};
class ProbeFrame : public LoadingPage {};
class ProbePage : public ProbeFrame {
public:
    void refresh();
};
} // namespace tw
EOF
  cat > "$scratch/tree/app/tabs/probe/probe_page.cpp" <<EOF
#include "tabs/probe/probe_page.h"
namespace tw {
QCoro::Task<void> ProbeController::load() {
    auto fetching = m_context.api->fetchNotices();
    co_await fetching;
}
void ProbePage::refresh() {
    $1
}
} // namespace tw
EOF
}
# The planted page's wait allowed in the copy's docs/screens.md.
allow_probe() {
  printf '%s\n' '| `app/tabs/probe/probe_page.cpp` | `ProbePage::refresh` | probing |' \
    >> "$scratch/tree/docs/screens.md"
}

# The panel's row names a layer that does not exist.
name_unknown_layer() {
  sed -i 's/^\(| `app\/panel\/` | `tw_panel` | \)/\1utils, /' "$scratch/tree/docs/layers.md"
}

# A task type on a line of its own, the name on the next.
plant_split_task() {
  printf '%s\n' 'QCoro::Task<QList<Proxy>>' '    getSortProxies(QList<Proxy> proxies);' \
    > "$scratch/tree/app/tabs/probe.h"
}

failed=0
fresh_copy
if ! out=$(bash "$here/scripts/check-layers.sh" "$scratch/tree" 2>&1); then
  echo "the unchanged copy fails:"
  echo "$out"
  exit 1
fi

# case name | file to plant (relative to the copy) | its line | what the complaint says
while IFS='|' read -r name file line expected; do
  fresh_copy
  if [ "$file" = "-" ]; then
    eval "$line"
  else
    mkdir -p "$(dirname "$scratch/tree/$file")"
    printf '%s\n' "$line" > "$scratch/tree/$file"
  fi
  if out=$(bash "$here/scripts/check-layers.sh" "$scratch/tree" 2>&1); then
    echo "FAIL $name: the check passed"
    failed=$((failed + 1))
  elif ! grep -qF -- "$expected" <<< "$out"; then
    echo "FAIL $name: the complaint does not say \"$expected\":"
    echo "$out"
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done <<'CASES'
upward include in a new file|app/common/probe.h|#include "controller/app_controller.h"|app/common/probe.h includes from app/controller/
include of a layer not in the row|app/panel/probe.cpp|#include "clash/clash_core.h"|which app/panel/ does not use
relative include in the app|app/models/probe.cpp|#include "../base/process_wide.h"|a relative include in the app
same-folder relative include|app/models/probe2.cpp|#include "./record.h"|a relative include in the app
angle brackets in the app|app/panel/probe.cpp|#include <models/record.h>|in angle brackets
angle brackets in a test|tests/probe/probe_test.cpp|#  include <base/process_wide.h>|in angle brackets
test reaching into the app|tests/probe/probe_test.cpp|#include "../../app/base/process_wide.h"|reaches into the app
folder missing from the table|-|mkdir "$scratch/tree/app/newlayer"|app/newlayer/ is not a row
row without a folder|-|rm -rf "$scratch/tree/app/root"|lists app/root/, which does not exist
row using an unknown layer|-|name_unknown_layer|uses "utils", which is not a layer
include climbing out of its layer|app/models/probe.cpp|#include "models/../panel/panel_settings.h"|climbs out of the layer it names
task without nodiscard|app/pages/probe.h|QCoro::Task<void> fetch();|without [[nodiscard]]
task alone on its line without nodiscard|-|plant_split_task|without [[nodiscard]]
co_await of a call|app/controller/probe.cpp|    co_await m_core.shutdown();|co_await of a call
co_await of a templated call|app/widgets/probe.cpp|    auto r = co_await navigator->push<QString>(std::move(route));|co_await of a call
co_await in a page|-|plant_page 'auto t = m_controller->load(); co_await t;'|a co_await in a widget (ProbePage::refresh)
panel call in a page|-|plant_page 'auto t = m_context.api->fetchNotices();'|the panel client or the engine in a widget (ProbePage::refresh)
engine call in a page|-|plant_page 'auto t = context.engine->updateGeoData({});'|the panel client or the engine in a widget (ProbePage::refresh)
panel call through the context's accessor|-|plant_page 'auto t = context().api->fetchNotices();'|the panel client or the engine in a widget (ProbePage::refresh)
panel call through a controller's parts|-|plant_page 'auto t = m_parts.list.api->fetchNotices();'|the panel client or the engine in a widget (ProbePage::refresh)
request in a page|-|plant_page 'auto t = request().getFileResponseForUrl(url);'|a request in a widget (ProbePage::refresh)
co_await in a free function of a widget file|-|plant_page 'auto t = m_controller->load();'; printf '%s\n' 'void helper() { co_await t; }' >> "$scratch/tree/app/tabs/probe/probe_page.cpp"|a co_await in a widget (helper)
allowed row that allows nothing|-|plant_page 'spawnLogged(m_controller->load(), {});'; allow_probe|which no longer waits there
CASES

# What passes: a controller's own waits and calls beside its page, and a
# page's wait that docs/screens.md allows.
# case name | what the page's member runs | whether the row allows it
while IFS='|' read -r name body allowed; do
  fresh_copy
  plant_page "$body"
  [ "$allowed" = yes ] && allow_probe
  if out=$(bash "$here/scripts/check-layers.sh" "$scratch/tree" 2>&1); then
    echo "ok   $name"
  else
    echo "FAIL $name is refused:"
    echo "$out"
    failed=$((failed + 1))
  fi
done <<'PASSES'
an allowed wait in a page|auto t = m_controller->load(); co_await t;|yes
a controller that waits beside its page|spawnLogged(m_controller->load(), {});|no
PASSES

[ "$failed" -eq 0 ] || exit 1
echo "scripts/check-layers.sh finds every planted fault."
