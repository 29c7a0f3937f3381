#include "ui_support/navigation.h"

#include "system/common_print.h"

namespace tw {

namespace {
NavigationItem row(const char *icon, PageLabel label, std::optional<QString> description,
                   PageBuilderHandle fragment, bool keep, QList<NavigationItemMode> modes) {
    NavigationItem item;
    item.icon = QString::fromLatin1(icon);
    item.label = label;
    item.description = std::move(description);
    item.fragment = std::move(fragment);
    item.keep = keep;
    item.modes = std::move(modes);
    return item;
}
} // namespace

Navigation::Navigation() {
    using M = NavigationItemMode;
    // The profile page's description is a fixed text that no message table
    // holds, so a lookup shows it as it is.
    m_rows = {
        row("dashboard", PageLabel::dashboard, std::nullopt, handleFor(PageLabel::dashboard), true,
            {M::mobile, M::desktop}),
        row("folder", PageLabel::profiles, std::nullopt, handleFor(PageLabel::profiles), true, {}),
        row("view_timeline", PageLabel::requests, QStringLiteral("requestsDesc"),
            handleFor(PageLabel::requests), true, {M::more}),
        row("ballot", PageLabel::connections, QStringLiteral("connectionsDesc"),
            handleFor(PageLabel::connections), true, {M::more}),
        row("storage", PageLabel::resources, QStringLiteral("resourcesDesc"),
            handleFor(PageLabel::resources), false, {M::more}),
        row("card_membership", PageLabel::plans, QStringLiteral("plansDesc"),
            handleFor(PageLabel::plans), true, {M::desktop, M::mobile}),
        row("person", PageLabel::profile, QStringLiteral("我的"), handleFor(PageLabel::profile),
            true, {M::desktop, M::mobile}),
    };
    handleFor(PageLabel::logs);
}

PageBuilderHandle Navigation::handleFor(PageLabel label) {
    if (const auto it = m_handles.constFind(label); it != m_handles.constEnd())
        return *it;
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
    QList<NavigationItem> items = m_rows.mid(0, 5);
    using M = NavigationItemMode;
    items.append(row("adb", PageLabel::logs, QStringLiteral("logsDesc"),
                     m_handles.value(PageLabel::logs), true,
                     openLogs ? QList<M>{M::desktop, M::more} : QList<M>{}));
    items += m_rows.mid(5);
    return items;
}

void Navigation::registerFragment(PageLabel label, PageBuilder builder) {
    m_builders.insert(label, std::move(builder));
}

bool Navigation::hasFragment(PageLabel label) const {
    return m_builders.contains(label);
}

Navigation &navigation() {
    static Navigation instance;
    return instance;
}

} // namespace tw
