// bench-connections-page: the connections page as the customer sees it, in a
// window of its own, against the engine stand-in it starts. It polls once a
// second until the process is ended; the harness reads its CPU time.
//
// With --probe-after-ms <ms> --probe-seconds <s> a probe on the UI thread (a
// 5 ms precise timer) runs that long after the page is shown, for that long,
// then the program prints figures: stall-max-ms, stall-p99-ms and rows (the
// rows on the page), and goes on polling. The probe wakes the UI thread 200
// times a second, so the harness measures the CPU time in runs without it.
#include "bench_args.h"
#include "engine_session.h"
#include "figures.h"
#include "ui_probe.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "common/throttler.h"
#include "controller/engine_tools.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "pages/screen_context.h"
#include "tabs/tools/connection_rows.h"
#include "tabs/tools/connections_tab.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>
#include <optional>

namespace tw::bench {

namespace {

struct ProbePlan {
    int afterMs = 0;
    int seconds = 0;
};

std::optional<ProbePlan> probePlanOf(const BenchArgs &args) {
    if (!args.has("probe-seconds"))
        return std::nullopt;
    ProbePlan plan;
    plan.afterMs = int(args.count("probe-after-ms", 5000, 0, 600000));
    plan.seconds = int(args.count("probe-seconds", 20, 1, 3600));
    return plan;
}

void probeLater(const ProbePlan &plan, ConnectionsTab *page) {
    auto *probe = new UiProbe(page);
    QTimer::singleShot(plan.afterMs, probe, [probe] { probe->start(); });
    QTimer::singleShot(plan.afterMs + plan.seconds * 1000, probe, [probe, page] {
        probe->stop();
        printFigure(std::cout, "stall-max-ms", probe->maxLateMs());
        printFigure(std::cout, "stall-p99-ms", probe->p99LateMs());
        printFigure(std::cout, "rows", page->rows()->rowCount());
    });
}

QCoro::Task<void> showPage(EngineSession &session, QWidget &window,
                           std::optional<ProbePlan> probe) {
    auto starting = session.start();
    co_await starting;
    auto initialising = session.init();
    co_await initialising;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page reaches the engine through the controller's facade, as in the app.
    ScreenContext context;
    context.engine = new EngineTools(session.core(), &window);
    auto *page = new ConnectionsTab(context);
    layout->addWidget(page);
    window.resize(360, 800);
    window.show();
    if (probe)
        probeLater(*probe, page);
}

QCoro::Task<void> run(EngineSession &session, QWidget &window, std::optional<ProbePlan> probe) {
    try {
        auto showing = showPage(session, window, probe);
        co_await showing;
    } catch (const std::exception &e) {
        std::cerr << "bench-connections-page: " << e.what() << std::endl;
        QCoreApplication::exit(1);
    }
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    // A window on the display when there is one (the harness runs Xvfb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::optional<tw::bench::ProbePlan> probe;
    try {
        probe = tw::bench::probePlanOf(tw::bench::BenchArgs(QCoreApplication::arguments()));
    } catch (const std::exception &e) {
        std::cerr << "bench-connections-page: " << e.what() << std::endl;
        return 2;
    }
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::ClashMessage> messages;
    tw::ProcessWideInstance<tw::Throttler> throttle;
    tw::ProcessWideInstance<tw::Theme> appTheme;
    tw::bench::EngineSession session;
    QWidget window;
    QCoro::Task<void> running = tw::bench::run(session, window, probe);
    return app.exec();
}
