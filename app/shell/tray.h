#pragma once

// The tray icon with its menu (tray_menu.h). The icon itself sits behind
// TrayIconHost so tests can stand in for the system tray. Without a system
// tray the icon is not shown and available() says so: the shell then
// minimises the window where it would hide it. The menu's texts are read
// again on a language switch (QEvent::LanguageChange to the application).

#include "shell/tray_menu.h"

#include <QIcon>
#include <QObject>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace tw {

class TrayIconHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isSystemTrayAvailable() const = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setContextMenu(QMenu *menu) = 0;
    virtual void setVisible(bool visible) = 0;

signals:
    // The icon clicked with the primary button.
    void clicked();
};

// QSystemTrayIcon, made when the icon is first set up (not when the host is
// made: the first window does not wait for the system's tray back end).
class SystemTrayIconHost : public TrayIconHost {
    Q_OBJECT
public:
    explicit SystemTrayIconHost(QObject *parent = nullptr);
    bool isSystemTrayAvailable() const override;
    void setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(QMenu *menu) override;
    void setVisible(bool visible) override;

private:
    QSystemTrayIcon *icon();

    QSystemTrayIcon *m_icon = nullptr;
};

class Tray : public QObject {
    Q_OBJECT
public:
    // `host` none: the system tray.
    explicit Tray(std::unique_ptr<TrayIconHost> host = nullptr, QObject *parent = nullptr);
    ~Tray() override;

    // Sets icon and tooltip, then builds and installs a new menu. Shows the
    // icon when the system has a tray.
    void update(const TrayState &state, bool signedIn);
    // Removes the icon (at exit).
    void remove();

    bool available() const;
    QMenu *menu() const { return m_menu.get(); }
    TrayIconHost &host() { return *m_host; }

signals:
    // The icon clicked: show the window.
    void showRequested();
    // A menu row chosen. The copy row has copied its text already when this
    // arrives; the others are the shell's to carry out.
    void actionTriggered(tw::TrayAction action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install();

    std::unique_ptr<TrayIconHost> m_host;
    QIcon m_icon;
    std::unique_ptr<QMenu> m_menu;
    std::optional<TrayState> m_state;
    bool m_signedIn = false;
};

} // namespace tw
