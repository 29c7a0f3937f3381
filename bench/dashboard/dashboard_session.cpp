/*
 * Holds one signed-in dashboard for the benchmarks to drive. The constructor signs in to the
 * panel, applies a generated profile and fills the store, showPage() then builds the real page
 * over that state, and connect() presses the button on that page, so it needs showPage() first.
 * QCoro::waitFor bridges the asynchronous controller calls to these plain methods by running the
 * event loop until each one ends.
 */
#include "dashboard_session.h"

#include "page_bench.h"
#include "profile_generator.h"

#include "common/page_clock.h"
#include "models/subscription_status.h"
#include "pages/screen_context.h"
#include "panel/panel_settings.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_tab.h"
#include "tabs/dashboard/notice_dialog.h"
#include "tabs/dashboard/start_button.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <iostream>
#include <stdexcept>

namespace tw::bench {

DashboardSession::DashboardSession(int proxyCount) {
    m_panel.signIn(m_api);
    PanelSettings settings;
    settings.configSources = {m_panel.base() + QStringLiteral("/config.json")};
    m_config.setSettings(settings);

    QCoro::waitFor(m_controller.start(
        QByteArray::fromStdString(generateProfile(proxyCount, kAllProxiesGroup))));
    m_controller.throwOnFailure("applying the generated profile");
    m_controller.proxies().updateCurrentGroupName(QString::fromLatin1(kAllProxiesGroup));
    AppStore &store = m_controller.store();
    store.init().set(true);
    store.account().subscriptionStatus().set(SubscriptionStatus{true, std::nullopt});
}

DashboardSession::~DashboardSession() {
    // The page holds pointers and references to the controller, clock and dashboard members, so
    // the window that owns it goes before the engine stops.
    m_window.reset();
    // A destructor is noexcept by default, and an exception leaving it would end the program, so a
    // failed stop is only reported.
    try {
        QCoro::waitFor(m_controller.stop());
    } catch (const std::exception &e) {
        std::cerr << "stopping the engine stand-in: " << e.what() << std::endl;
    }
}

void DashboardSession::showPage(int width) {
    m_window = std::make_unique<QWidget>();
    m_window->resize(width, 800);
    m_navigator = new Navigator(m_window.get());
    m_navigator->setGeometry(m_window->rect());
    // The app's context for the dashboard: the session's store and
    // controller, the stand-in's panel client, real clocks.
    ScreenContext context;
    context.store = &m_controller.store();
    context.controller = &m_controller.controller();
    context.proxies = &m_controller.proxies();
    context.api = &m_api;
    context.config = &m_config;
    context.clock = &m_clock;
    context.makeClock = [](QObject *owner) { return new PageClock(owner); };
    // Built by the first showPage() and kept for later calls, so a second page gets a new window
    // and navigator over the same dashboard state.
    if (!m_dashboard)
        m_dashboard = std::make_unique<DashboardController>(context);
    m_page = new DashboardTab(context, m_sheetMemory, *m_dashboard);
    // The customer reads the stand-in's demo notice and closes it: the page
    // below is what is measured, not a still picture behind a dialog.
    QObject::connect(m_page, &DashboardTab::noticePopped, m_page, [](NoticeDialog *dialog) {
        // The click waits for the next event loop turn, after the signal has returned. The dialog
        // may be gone by then, which the QPointer shows as null.
        QPointer<NoticeDialog> guard(dialog);
        QTimer::singleShot(0, [guard] {
            if (guard)
                guard->closeButton()->click();
        });
    });
    m_navigator->setInitialPage(m_page);
    m_window->show();
    settle();
}

void DashboardSession::connect() {
    StartButton *start = m_page->startButton();
    if (!start->isVisibleTo(m_page))
        throw std::runtime_error("the connect button is not shown");
    start->click();
    // Leaving the connecting phase ends the wait but is not yet success, so the phase is checked
    // again.
    if (!waitFor([start] { return start->phase() != StartButton::Phase::connecting; }, 20000) ||
        start->phase() != StartButton::Phase::connected)
        throw std::runtime_error("the engine stand-in did not connect");
    m_controller.throwOnFailure("connecting");
}

} // namespace tw::bench
