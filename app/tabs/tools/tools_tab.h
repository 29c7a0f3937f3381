#pragma once

// The customer's menu of tools and settings: the pages of the navigation
// table listed under "more" (requests, connections, resources, and logs in
// mobile view while logs are on), the settings rows (language, theme, hot
// keys, loopback tool, override, application) and the about page. Every row
// but language and loopback opens its page through the row's open delegate.

#include <QWidget>

#include <functional>

namespace tw {

class AppStore;
class ListItem;

class ToolsTab : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;

    // The settings pages the rows open; a page not given shows a placeholder.
    struct SettingsPages {
        PageFactory theme;
        PageFactory hotKey;
        PageFactory config;
        PageFactory applicationSetting;
        PageFactory about;
    };

    struct Deps {
        AppStore &store;
        SettingsPages pages;
        // Starts a program elevated (Windows().runas); none elsewhere, where
        // the loopback row does nothing.
        std::function<void(const QString &quotedPath)> runElevated;
        // The running executable's folder.
        QString executableDir;
    };

    explicit ToolsTab(Deps deps, QWidget *parent = nullptr);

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

    // The default elevation: Windows().runas when it exists, else none.
    static std::function<void(const QString &)> systemRunElevated();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QList<QWidget *> buildMore();
    QList<QWidget *> buildSettings();

    Deps m_deps;
    QWidget *m_list = nullptr;
    QList<ListItem *> m_moreRows;
    QList<ListItem *> m_settingsRows;
    ListItem *m_aboutRow = nullptr;
    QStringList m_headers;
    bool m_rebuildPending = false;
};

} // namespace tw
