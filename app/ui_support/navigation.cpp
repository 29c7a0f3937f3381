/*
 * Keeps two maps by page label: handles given out to navigation items, and the builders registered
 * for them. A handle looks its builder up when called, so items may be handed out before their
 * pages are registered.
 */
#include "ui_support/navigation.h"

#include "base/process_wide.h"
#include "models/navigation_table.h"

#include "log/common_print.h"

namespace tw {

Navigation::Navigation() {
    // Asks for the table with logs included, so that getItems() finds a handle for that entry too.
    for (const NavigationItem &item : navigationTable(true))
        handleFor(item.label);
}

PageBuilderHandle Navigation::handleFor(PageLabel label) {
    // One handle per label: repeated calls return the same pointer.
    if (const auto it = m_handles.constFind(label); it != m_handles.constEnd())
        return *it;
    // Captures this, so a handle must not be called after the Navigation object is gone.
    auto handle = std::make_shared<const PageBuilder>([this, label](QWidget *parent) -> QWidget * {
        const auto it = m_builders.constFind(label);
        if (it == m_builders.constEnd() || !*it) {
            commonPrint().log(QStringLiteral("navigation: no view registered for page ") +
                              enumName(label));
            return nullptr;
        }
        return (*it)(parent);
    });
    m_handles.insert(label, handle);
    return handle;
}

QList<NavigationItem> Navigation::getItems(bool openLogs) const {
    QList<NavigationItem> items = navigationTable(openLogs);
    for (NavigationItem &item : items)
        item.fragment = m_handles.value(item.label);
    return items;
}

void Navigation::registerTab(PageLabel label, PageBuilder builder) {
    // A second registration replaces the first, and handles already given out use the new builder
    // from then on.
    m_builders.insert(label, std::move(builder));
}

bool Navigation::hasTab(PageLabel label) const {
    return m_builders.contains(label);
}

Navigation &navigation() {
    return ProcessWide<Navigation>::get();
}

Navigation *findNavigation() {
    return ProcessWide<Navigation>::find();
}

} // namespace tw
