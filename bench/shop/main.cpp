// bench-shop: how long the UI thread is held by the plan store with 60 plans
// (every second described in HTML): while the catalogue arrives, its cards
// are built and the window is drawn (first paint), and while the window
// crosses 600 px (two columns to one and back). Set against building and
// drawing 60 plain labelled frames in a scroll area, the bare cost of a card
// list. Goal: no single hold over 50 ms.
#include "bench_rows.h"

#include "base/process_wide.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/qt_json.h"
#include "pages/shop/shop_context.h"
#include "panel/api_service.h"
#include "tabs/plans/plans_tab.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace tw::bench {

namespace {

constexpr double kStallMs = 50;
constexpr int kPlans = 60;

// The stand-in, started beside this program and ended with it.
struct Standin {
    QProcess process;
    QString base, email, password;

    Standin() {
        process.setProgram(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/panel-standin"));
        process.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--watch-stdin")});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    ~Standin() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    void seed(int plans) {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(base + QStringLiteral("/__admin/seed")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply =
            nam.post(request, QStringLiteral("{\"plans\":%1}").arg(plans).toUtf8());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        delete reply;
        if (!ok)
            throw std::runtime_error("panel-standin refused the catalogue");
    }
};

template <class T> T await(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result = co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper();
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (failure)
        std::rethrow_exception(failure);
    return *result;
}

// Runs the event loop until `done`, giving the longest single pass.
double longestPassUntil(const std::function<bool()> &done) {
    double longest = 0;
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 30000) {
        QElapsedTimer pass;
        pass.start();
        QApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, double(pass.nsecsElapsed()) / 1e6);
    }
    return longest;
}

double timed(QWidget &window, const std::function<void()> &step) {
    QElapsedTimer clock;
    clock.start();
    step();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

void printCompared(const QString &name, const Runs &app, const Runs &base) {
    const double ratio = base.median() > 0 ? app.median() / base.median() : 0;
    const bool met = app.max() <= kStallMs;
    const QString line = QStringLiteral("row\t%1\t%2\t%3\t%4\t%5\t%6\n")
                             .arg(name, msText(app), msText(base),
                                  QString::number(ratio, 'f', 2) + QStringLiteral("x"),
                                  QStringLiteral("no hold over 50 ms"),
                                  met ? QStringLiteral("met") : QStringLiteral("not met"));
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int rounds = pace == Pace::full ? 10 : pace == Pace::quick ? 4 : 1;
    Standin standin;
    standin.seed(kPlans);
    ApiService api;
    api.updateBaseUrl(standin.base + QStringLiteral("/api/v1"));
    await(api.login(standin.email, standin.password));
    ShopContext context;
    context.api = &api;

    Runs baseline, firstPaint, crossing;
    for (int round = 0; round < rounds; ++round) {
        {
            QWidget window;
            window.resize(1000, 700);
            window.show();
            baseline.values << timed(window, [&window] {
                auto *area = new QScrollArea(&window);
                auto *list = new QWidget;
                auto *column = new QVBoxLayout(list);
                for (int i = 0; i < kPlans; ++i) {
                    auto *frame = new QFrame(list);
                    frame->setFrameShape(QFrame::StyledPanel);
                    auto *inner = new QVBoxLayout(frame);
                    inner->addWidget(new QLabel(QStringLiteral("Plan %1").arg(i), frame));
                    inner->addWidget(new QLabel(QStringLiteral("¥%1.00").arg(i), frame));
                    column->addWidget(frame);
                }
                area->setWidget(list);
                area->setWidgetResizable(true);
                area->setGeometry(window.rect());
                area->show();
            });
        }
        QWidget window;
        window.resize(1000, 700);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tab = new PlansTab(context, {});
        layout->addWidget(tab);
        window.show();
        firstPaint.values << longestPassUntil([tab] { return !tab->isLoading(); });
        if (tab->cards().size() != kPlans)
            throw std::runtime_error("the store did not show the seeded catalogue");
        for (const int width : {480, 1000})
            crossing.values << timed(window, [&window, width] { window.resize(width, 700); });
    }
    printCompared(QStringLiteral("plan-store: first paint, 60 plans"), firstPaint, baseline);
    printCompared(QStringLiteral("plan-store: crossing 600 px"), crossing, baseline);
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
    tw::ProcessWideInstance<tw::Theme> appTheme;
    try {
        return tw::bench::run();
    } catch (const std::exception &e) {
        std::cerr << "bench-shop: " << e.what() << std::endl;
        return 1;
    }
}
