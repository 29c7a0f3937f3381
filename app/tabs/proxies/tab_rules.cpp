/*
 * Turns two successive group states into a tab action and maps a tab index back to its group name,
 * holding no state of its own.
 */
#include "tabs/proxies/tab_rules.h"

#include "models/view_state.h"

namespace tw {

TabDecision decideTabs(const ProxiesSelectorState *previous, const ProxiesSelectorState &next,
                       const std::optional<QString> &initialGroupName) {
    if (previous && *previous == next)
        return {TabDecision::Kind::nothing, 0};
    if (previous && previous->groupNames.size() == next.groupNames.size())
        return {TabDecision::Kind::labelsOnly, 0};
    if (next.groupNames.isEmpty())
        return {TabDecision::Kind::remove, 0};
    int index = -1;
    if (initialGroupName)
        index = int(next.groupNames.indexOf(*initialGroupName));
    // indexOf gives -1 for a missing name, so a vanished initial group falls through to the
    // current one; if both are missing, max turns -1 into tab 0.
    if (index < 0 && next.currentGroupName)
        index = int(next.groupNames.indexOf(*next.currentGroupName));
    return {TabDecision::Kind::rebuild, std::max(0, index)};
}

std::optional<QString> groupForTab(int index, const QList<QString> &currentGroupNames) {
    if (index < 0 || index >= currentGroupNames.size())
        return std::nullopt;
    return currentGroupNames.at(index);
}

} // namespace tw
