// bench-orders: how long the UI thread is held while the order history and
// the traffic page open over 2,000 records each from the panel stand-in, and
// how long each scroll step takes to paint, against a bare list view of as
// many plain text rows. Goals: no stall over 50 ms while opening, no frame
// over 16 ms of paint while scrolling.
#include "bench_rows.h"

#include "base/process_wide.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "pages/shop/payment_services.h"
#include "pages/shop/traffic_detail_page.h"
#include "panel/api_service.h"
#include "system/request.h"
#include "tabs/orders_tab.h"
#include "widgets/base_navigator.h"
#include "widgets/load_state_view.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace tw::bench {

namespace {

constexpr double kStallGoalMs = 50;
constexpr double kFrameGoalMs = 16;

// Runs the event loop until `done` holds; false after `limitMs`.
bool waitFor(const std::function<bool()> &done, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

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

struct Standin {
    QProcess process;
    QString base;
    QString email;
    QString password;

    void start() {
        process.setProgram(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/panel-standin"));
        process.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--watch-stdin")});
        process.start();
        if (!process.waitForStarted(10000))
            throw std::runtime_error("cannot start panel-standin");
        QByteArray out;
        while (out.count('\n') < 2 && process.waitForReadyRead(10000))
            out += process.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        base = QString::fromUtf8(lines.value(0)).trimmed();
        const QList<QByteArray> account = lines.value(1).trimmed().split(' ');
        email = QString::fromUtf8(account.value(2));
        password = QString::fromUtf8(account.value(3));
        if (base.isEmpty())
            throw std::runtime_error("panel-standin did not report its address");
    }
    void seed(int count) {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(base + QStringLiteral("/__admin/seed")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        QNetworkReply *reply = nam.post(
            request, QStringLiteral("{\"orders\": %1, \"traffic_logs\": %1}").arg(count).toUtf8());
        waitFor([reply] { return reply->isFinished(); });
        reply->deleteLater();
    }
    ~Standin() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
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

void printCompared(const QString &name, const Runs &app, const Runs &base, double goal) {
    const double ratio = base.median() > 0 ? app.median() / base.median() : 0;
    const bool met = app.max() <= goal;
    const QString line = QStringLiteral("row\t%1\t%2\t%3\t%4\t%5\t%6\n")
                             .arg(name, msText(app), msText(base),
                                  QString::number(ratio, 'f', 2) + QStringLiteral("x"),
                                  QStringLiteral("every frame <= %1 ms").arg(goal),
                                  met ? QStringLiteral("met") : QStringLiteral("not met"));
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int count = pace == Pace::smoke ? 50 : 2000;
    const int rounds = pace == Pace::full ? 5 : 1;
    Standin standin;
    standin.start();
    standin.seed(count);
    ApiService api;
    api.updateBaseUrl(standin.base + QStringLiteral("/api/v1"));
    QCoro::waitFor(api.login(standin.email, standin.password));
    PaymentServices services;
    services.api = &api;
    setPaymentServices(services);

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
        OrdersTab::openSheet(root);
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
        auto *traffic = new TrafficDetailPage;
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
    printCompared(QStringLiteral("orders: scroll step paint"), ordersScroll, bareScroll,
                  kFrameGoalMs);
    printCompared(QStringLiteral("traffic: scroll step paint"), trafficScroll, bareScroll,
                  kFrameGoalMs);
    setPaymentServices({});
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    QApplication app(argc, argv);
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::Request> requests;
    tw::ProcessWideInstance<tw::Theme> appTheme;
    try {
        return tw::bench::run();
    } catch (const std::exception &e) {
        std::cerr << "bench-orders: " << e.what() << std::endl;
        return 1;
    }
}
