#pragma once

// The dashboard as the customer sees it after signing in, for the
// benchmarks: the real page in a window, over the application controller
// with the engine stand-in (a generated profile applied) and the panel
// stand-in (signed in to its demo account); the page builds the server
// sheet's proxies view and runs its group delay test as in the app.

#include "controller_session.h"
#include "panel_standin_process.h"

#include "common/page_clock.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "tabs/dashboard/server_selector.h"

#include <memory>

class QWidget;

namespace tw {
class DashboardController;
class DashboardTab;
class Navigator;
} // namespace tw

namespace tw::bench {

// The generated profile's selector over every proxy: the current group, so
// the server sheet opens at it and its latency test runs over it.
inline constexpr char kAllProxiesGroup[] = "Servers";

class DashboardSession {
public:
    // Starts both stand-ins and applies a profile of `proxyCount` proxies;
    // throws when any of it fails.
    explicit DashboardSession(int proxyCount);
    ~DashboardSession();

    // Builds the page in a window of `width` by 800 and shows it.
    void showPage(int width = 1280);
    // Taps the connect button and waits until the engine runs; throws when
    // the start fails.
    void connect();

    ControllerSession &controller() { return m_controller; }
    QWidget &window() { return *m_window; }
    DashboardTab &page() { return *m_page; }

private:
    PanelStandinProcess m_panel;
    ApiService m_api;
    ConfigService m_config{&m_api};
    ControllerSession m_controller;
    // The app's clock and what the server sheet remembers (the app keeps
    // both for its life).
    PageClock m_clock;
    ServerSheetMemory m_sheetMemory;
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    DashboardTab *m_page = nullptr;
};

} // namespace tw::bench
