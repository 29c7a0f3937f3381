#pragma once

// The customer's menu of tools and settings: the pages of the navigation
// table listed under "more" (requests, connections, resources, and logs in
// mobile view while logs are on), the settings rows (language, theme, hot
// keys, loopback tool, override, application) and the about page. Every row
// but language and loopback opens its page through the row's open delegate;
// the settings pages are made with their parts, which the tools page holds.

#include "models/common_records.h"
#include "pages/screen_context.h"
#include "tabs/settings/about_tab.h"
#include "tabs/settings/application_setting_tab.h"
#include "tabs/settings/config_tab.h"
#include "tabs/settings/hot_key_tab.h"
#include "tabs/settings/theme_tab.h"

#include <QWidget>

class QScrollArea;

#include <functional>

namespace tw {

class AppStore;
class ListItem;

class ToolsTab : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;

    // The store (the more list, the language), the loopback tool (started
    // through the shell's runElevated, none where no elevation exists: the
    // row does nothing, from the executable's folder) and the parts of the
    // settings pages it opens.
    struct Parts {
        AppStore *store = nullptr;
        std::function<void(const QString &quotedPath)> runElevated;
        QString executableDir;
        ThemeTab::Parts themeTab;
        HotKeyTab::Parts hotKeyTab;
        ConfigTab::Parts configTab;
        ApplicationSettingTab::Parts applicationTab;
        AboutTab::Parts aboutTab;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store)
            , runElevated(context.shell.runElevated)
            , executableDir(context.shell.executableDir)
            , themeTab(context)
            , hotKeyTab(context)
            , configTab(context)
            , applicationTab(context)
            , aboutTab(context) {}
    };

    explicit ToolsTab(const Parts &parts, QWidget *parent = nullptr);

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

    Parts m_parts;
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
