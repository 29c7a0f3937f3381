// bench-live-pages: the requests page and the logs page open in a window
// while the engine stand-in floods the app's real link, fed into the app
// store as the app feeds it; one measured run per call (page_load.h):
//
//   bench-live-pages requests --rate 1000 --seconds 10 [--no-load]
//   bench-live-pages logs --rate 10000 --seconds 10 [--no-load]
//
// Figures go to standard output; what failed goes to standard error with a
// non-zero exit.
#include "bench_args.h"
#include "page_bench.h"
#include "page_load.h"

#include "base/process_wide.h"
#include "clash/clash_core.h"
#include "clash/clash_handler_interface.h"
#include "common/throttler.h"
#include "pages/screen_context.h"
#include "providers/app_store.h"
#include "tabs/tools/connection_rows.h"
#include "tabs/tools/log_rows.h"
#include "tabs/tools/logs_tab.h"
#include "tabs/tools/requests_tab.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace tw::bench {

namespace {

std::optional<qint64> requestNumber(const QString &id) {
    static const QString prefix = QStringLiteral("standin-request-");
    if (!id.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const qint64 n = id.mid(prefix.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> floodLineNumber(const QString &payload) {
    static const QRegularExpression numbered(QStringLiteral("\\(flood line (\\d+)\\)$"));
    const auto match = numbered.match(payload);
    return match.hasMatch() ? std::optional<qint64>(match.captured(1).toLongLong()) : std::nullopt;
}

QCoro::Task<void> startListening(ClashCore &core) {
    auto starting = core.startListener();
    if (co_await starting != ClashCore::ListenerStart::started)
        throw std::runtime_error("the engine stand-in did not start listening");
}

QCoro::Task<void> startLogging(ClashCore &core) {
    core.startLog();
    co_return;
}

// The pages reach nothing but the store (the logs page's export stays unused).
ScreenContext storeOnly(AppStore &store) {
    ScreenContext context;
    context.store = &store;
    return context;
}

QWidget *makeRequestsPage(AppStore &store) {
    return new RequestsTab(storeOnly(store));
}

// Filtered by the "info" level and a search every flood line passes, so the
// filter runs over every line and the page shows as many as it can; the
// stand-in's own debug lines are filtered out.
QWidget *makeLogsPage(AppStore &store) {
    auto *page = new LogsTab(storeOnly(store));
    page->setKeywords({QStringLiteral("info")});
    page->setQuery(QStringLiteral("example.com"));
    return page;
}

QCoro::Task<bool> stopListening(ClashCore &core) {
    return core.clashInterface().stopListener();
}

QCoro::Task<bool> stopLogging(ClashCore &core) {
    return core.clashInterface().stopLog();
}

// The key of the page's top row: a request's id, a log line's payload.
QString requestsTopKey(QWidget *page) {
    const ConnectionRows *rows = static_cast<RequestsTab *>(page)->rows();
    return rows->rowCount() > 0 ? rows->at(0).id : QString();
}

QString logsTopKey(QWidget *page) {
    const LogRows *rows = static_cast<LogsTab *>(page)->rows();
    return rows->rowCount() > 0 ? rows->at(0).payload().value_or(QString()) : QString();
}

PageLoad loadFor(const QString &mode) {
    // What differs between the two modes; the stand-in's closing line names
    // the flood ("[standin] log flood ended: 10000 lines sent").
    const auto load = [](const char *rateVariable, qint64 defaultRate, auto start, auto stop,
                         const char *flood, auto itemNumber, auto makePage, auto topKey) {
        return PageLoad{rateVariable,
                        defaultRate,
                        start,
                        stop,
                        QStringLiteral("[standin] %1 flood ended: ").arg(QLatin1String(flood)),
                        itemNumber,
                        makePage,
                        topKey};
    };
    if (mode == QLatin1String("requests"))
        return load("TIDEWELL_STANDIN_REQUEST_RATE", 1000, startListening, stopListening, "request",
                    requestNumber, makeRequestsPage, requestsTopKey);
    if (mode == QLatin1String("logs"))
        return load("TIDEWELL_STANDIN_LOG_RATE", 10000, startLogging, stopLogging, "log",
                    floodLineNumber, makeLogsPage, logsTopKey);
    throw std::invalid_argument("the mode must be requests or logs");
}

int run() {
    ProcessWideInstance<Throttler> throttle;
    const BenchArgs args(QCoreApplication::arguments());
    const PageLoad load = loadFor(args.mode());
    QCoro::waitFor(runPageLoad(load, args));
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    return tw::bench::runPageBench("bench-live-pages", argc, argv, tw::bench::run);
}
