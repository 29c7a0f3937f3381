// bench-orders: how long the UI thread is held while the order history and
// the traffic page open over 2,000 records each from the panel stand-in, and
// how long each scroll step takes to paint, against a bare list view of as
// many plain text rows. Goals: no stall over 50 ms while opening, no frame
// over 16 ms of paint while scrolling.
#include "page_bench.h"
#include "panel_standin_process.h"

#include "pages/screen_context.h"
#include "pages/shop/traffic_detail_page.h"
#include "panel/api_service.h"
#include "tabs/orders/orders_tab.h"
#include "widgets/base_navigator.h"
#include "widgets/load_state_view.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

#include <stdexcept>

namespace tw::bench {

namespace {

constexpr double kStallGoalMs = 50;
constexpr double kFrameGoalMs = 16;

// The longest gap between two turns of the event loop while it runs.
class StallProbe : public QObject {
public:
    StallProbe() {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_last.isValid())
                m_longest = qMax(m_longest, double(m_last.nsecsElapsed()) / 1e6);
            m_last.restart();
        });
    }
    void start() {
        m_longest = 0;
        m_last.invalidate();
        m_timer.start();
    }
    double stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    double m_longest = 0;
};

// Scrolls the view from top to bottom a page at a time; each step's paint.
Runs scrollPaints(QAbstractItemView *view) {
    Runs runs;
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    const int step = qMax(1, bar->pageStep());
    for (int value = 0; value <= bar->maximum(); value += step) {
        bar->setValue(value);
        QElapsedTimer clock;
        clock.start();
        view->viewport()->repaint();
        runs.values << double(clock.nsecsElapsed()) / 1e6;
    }
    return runs;
}

void printScrollSteps(const QString &name, const Runs &app, const Runs &base) {
    printCompared(name, app, base, QStringLiteral("every frame <= %1 ms").arg(kFrameGoalMs),
                  app.max() <= kFrameGoalMs);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int count = pace == Pace::smoke ? 50 : 2000;
    const int rounds = pace == Pace::full ? 5 : 1;
    PanelStandinProcess standin;
    standin.seed(QStringLiteral("{\"orders\": %1, \"traffic_logs\": %1}").arg(count).toUtf8());
    ApiService api;
    standin.signIn(api);
    ScreenContext context;
    context.api = &api;

    QWidget window;
    window.resize(1000, 700);
    auto *navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    auto *root = new QWidget;
    navigator->setInitialPage(root);
    window.show();
    QApplication::processEvents();

    StallProbe probe;
    Runs ordersOpen, trafficOpen, ordersScroll, trafficScroll, bareScroll;
    for (int round = 0; round < rounds; ++round) {
        probe.start();
        OrdersTab::openSheet(root, context);
        OrdersTab *orders = nullptr;
        if (!waitFor([&] {
                orders = navigator->topRoute() && navigator->topRoute()->host()
                             ? navigator->topRoute()->host()->findChild<OrdersTab *>()
                             : nullptr;
                return orders && !orders->isLoading();
            }))
            throw std::runtime_error("the order history did not load");
        window.repaint();
        ordersOpen.values << probe.stop();
        ordersScroll.values << scrollPaints(orders->list()).values;
        closeRoute(orders);
        waitFor([&] { return navigator->routes().size() == 1; });

        probe.start();
        auto *traffic = new TrafficDetailPage(context);
        auto pushing = navigator->pushRoute(BaseNavigator::routeFor(navigator, traffic));
        Q_UNUSED(pushing);
        if (!waitFor([&] { return !traffic->isLoading(); }))
            throw std::runtime_error("the traffic page did not load");
        window.repaint();
        trafficOpen.values << probe.stop();
        trafficScroll.values << scrollPaints(traffic->list()).values;
        closeRoute(traffic);
        waitFor([&] { return navigator->routes().size() == 1; });
    }
    // The bare baseline: as many plain rows in a plain list view.
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("S%1  Standard  ¥19.90  2026-12-15 10:33:17").arg(1000000 + i);
    QStringListModel model(rows);
    QListView bare(&window);
    bare.setModel(&model);
    bare.setGeometry(window.rect());
    bare.show();
    QApplication::processEvents();
    for (int round = 0; round < rounds; ++round)
        bareScroll.values << scrollPaints(&bare).values;
    printRow(QStringLiteral("orders: open %1 orders (longest stall)").arg(count),
             msText(ordersOpen), QStringLiteral("no stall over 50 ms"),
             ordersOpen.max() <= kStallGoalMs);
    printRow(QStringLiteral("traffic: open %1 records (longest stall)").arg(count),
             msText(trafficOpen), QStringLiteral("no stall over 50 ms"),
             trafficOpen.max() <= kStallGoalMs);
    printScrollSteps(QStringLiteral("orders: scroll step paint"), ordersScroll, bareScroll);
    printScrollSteps(QStringLiteral("traffic: scroll step paint"), trafficScroll, bareScroll);
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    return tw::bench::runPageBench("bench-orders", argc, argv, tw::bench::run);
}
