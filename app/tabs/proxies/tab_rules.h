#pragma once

// How the proxies view's tabs follow the group list: equal states change
// nothing; the same number of groups keeps the tabs and only renames them;
// any other change rebuilds them at the initial group, else the current
// group, else the first.

#include <QList>
#include <QString>

#include <optional>

namespace tw {

struct ProxiesSelectorState;

struct TabDecision {
    enum class Kind { nothing, labelsOnly, rebuild, remove };
    Kind kind = Kind::nothing;
    int index = 0; // the selected tab of a rebuild
    friend bool operator==(const TabDecision &, const TabDecision &) = default;
};

TabDecision decideTabs(const ProxiesSelectorState *previous, const ProxiesSelectorState &next,
                       const std::optional<QString> &initialGroupName);

// The group a selected tab makes current; none for an index outside the
// current groups (they changed under the view).
std::optional<QString> groupForTab(int index, const QList<QString> &currentGroupNames);

} // namespace tw
