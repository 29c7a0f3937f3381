#pragma once

// The customer's menu of tools and settings: the pages of the navigation
// table listed under "more" (requests, connections, resources, and logs in
// mobile view while logs are on), the settings rows (language, theme, hot
// keys, loopback tool, override, application) and the about page. Every row
// but language and loopback opens its page through the row's open delegate;
// the settings pages are made with the tools page's context.

#include "models/common_records.h"
#include "pages/screen_context.h"

#include <QWidget>

class QScrollArea;

#include <functional>

namespace tw {

class ListItem;

class ToolsTab : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;

    // The loopback row starts its tool through the shell's runElevated (none
    // where no elevation exists: the row does nothing), from the
    // executable's folder.
    explicit ToolsTab(const ScreenContext &context, QWidget *parent = nullptr);

    // The rows, top to bottom, without headers and dividers.
    QList<ListItem *> moreRows() const { return m_moreRows; }
    QList<ListItem *> settingsRows() const { return m_settingsRows; }
    ListItem *aboutRow() const { return m_aboutRow; }
    // The section headers shown, top to bottom (their texts).
    QStringList headers() const;

    // The loopback row's tap.
    void startLoopback();
    // The language row's choice (none: follow the system).
    void chooseLocale(const std::optional<QString> &locale);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void refreshMore();
    QList<QWidget *> buildMore(const QList<NavigationItem> &items);
    QList<QWidget *> buildSettings();

    ScreenContext m_context;
    QScrollArea *m_list = nullptr;
    QWidget *m_more = nullptr; // the more section's rows, swapped on their own
    QList<NavigationItem> m_moreShown;
    QList<ListItem *> m_moreRows;
    QList<ListItem *> m_settingsRows;
    ListItem *m_aboutRow = nullptr;
    QStringList m_moreHeaders;
    QStringList m_settingsHeaders;
    bool m_rebuildPending = false;
};

} // namespace tw
