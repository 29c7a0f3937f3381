/*
 * Puts the tray state on screen as an icon with a menu. Tray::update() stores the state and pushes
 * icon, tooltip and a freshly built menu to the host; SystemTrayIconHost creates the
 * QSystemTrayIcon when one of these calls first needs it. Clicks come back as showRequested(),
 * menu choices as actionTriggered(). Tray owns the menu and the host only points to it, so the
 * host must be given another menu, or none, before one is deleted.
 */
#include "shell/tray.h"

#include "shell/app_icon.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tw {

SystemTrayIconHost::SystemTrayIconHost(QObject *parent)
    : TrayIconHost(parent) {}

QSystemTrayIcon *SystemTrayIconHost::icon() {
    if (m_icon)
        return m_icon;
    m_icon = new QSystemTrayIcon(this);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double click or the context menu, are not passed on.
                if (reason == QSystemTrayIcon::Trigger)
                    emit clicked();
            });
    return m_icon;
}

bool SystemTrayIconHost::isSystemTrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIconHost::setIcon(const QIcon &icon) {
    this->icon()->setIcon(icon);
}

void SystemTrayIconHost::setToolTip(const QString &text) {
    icon()->setToolTip(text);
}

void SystemTrayIconHost::setContextMenu(QMenu *menu) {
    // Taking the menu away from an icon never made needs no icon.
    if (menu || m_icon)
        icon()->setContextMenu(menu);
}

void SystemTrayIconHost::setVisible(bool visible) {
    // Hiding an icon that was never made does nothing, so Tray::remove() is fine without an
    // earlier update().
    if (visible || m_icon)
        icon()->setVisible(visible);
}

Tray::Tray(std::unique_ptr<TrayIconHost> host, QObject *parent)
    : QObject(parent)
    , m_host(host ? std::move(host) : std::make_unique<SystemTrayIconHost>())
    , m_icon(appIcon()) {
    connect(m_host.get(), &TrayIconHost::clicked, this, &Tray::showRequested);
    // A language change is sent to the application object, so the filter sits there.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

Tray::~Tray() {
    // m_menu is declared after m_host and so destroyed before it; the host must let go of the menu
    // first.
    m_host->setContextMenu(nullptr);
}

bool Tray::available() const {
    return m_host->isSystemTrayAvailable();
}

void Tray::update(const TrayState &state, bool signedIn) {
    m_state = state;
    m_signedIn = signedIn;
    m_host->setIcon(m_icon);
    m_host->setToolTip(QString::fromUtf8(kTrayToolTip));
    // Needs m_state and m_signedIn from above, as the rows are built from them.
    install();
    m_host->setVisible(available());
}

void Tray::remove() {
    m_host->setVisible(false);
}

void Tray::install() {
    // A language change may arrive before the first update(), when there is no state to show.
    if (!m_state)
        return;
    auto menu = std::make_unique<QMenu>();
    menu->setAccessibleName(QString::fromUtf8(kTrayToolTip));
    const int port = m_state->port;
    for (const TrayMenuEntry &entry : buildTrayMenu(*m_state, m_signedIn)) {
        if (entry.kind == TrayMenuEntry::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.label);
        action->setEnabled(entry.enabled);
        if (entry.kind == TrayMenuEntry::Kind::checkbox) {
            action->setCheckable(true);
            // Setting the mark does not emit triggered(), so building a menu starts no action.
            action->setChecked(entry.checked);
        }
        const TrayAction what = entry.action;
        // The port is captured by value, so the row copies the port of the state its menu was
        // built from.
        connect(action, &QAction::triggered, this, [this, what, port] {
            if (what == TrayAction::copyEnvVar)
                QGuiApplication::clipboard()->setText(trayEnvText(port));
            emit actionTriggered(what);
        });
    }
    m_host->setContextMenu(menu.get());
    // The old menu goes after the new one is in place (it may be the one a
    // click is still being delivered from).
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

bool Tray::eventFilter(QObject *watched, QEvent *event) {
    // The stored state is shown again with newly read texts; the event itself goes on to its
    // receiver.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        install();
    return QObject::eventFilter(watched, event);
}

} // namespace tw
