#pragma once

// One measured run of a live page of the tools area under load from the
// engine stand-in: the app's real link feeds the app store as the app's
// engine manager does, the page is open in a window over the store, and a
// probe on the UI thread records how late its 5 ms ticks come.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tw {
class AppStore;
class ClashCore;
} // namespace tw

namespace tw::bench {

class BenchArgs;

struct PageLoad {
    // The stand-in's hook that sets the rate ("TIDEWELL_STANDIN_LOG_RATE").
    QByteArray rateVariable;
    qint64 defaultRate = 0;
    // The load starts and stops through the engine link; the stand-in sends
    // a log line starting with `endPrefix`, then the count, before the reply
    // to the stop.
    std::function<QCoro::Task<void>(ClashCore &)> start;
    std::function<QCoro::Task<bool>(ClashCore &)> stop;
    QString endPrefix;
    // The number of a flood item as the store's feed hears it (a log line's
    // payload, a request's id), or none for anything else.
    std::function<std::optional<qint64>(const QString &)> itemNumber;
    // The page over the store (a live list page), and the key of its top
    // row in the form `itemNumber` reads; "" when it shows none.
    std::function<QWidget *(AppStore &)> makePage;
    std::function<QString(QWidget *page)> topKey;
};

// Options: --rate <items/s> --seconds <s> [--no-load]. Prints figures:
// stall-max-ms, stall-p99-ms, sent, received (by the store), rows-shown,
// newest-shown (1 when the last item sent tops the page), peer-cpu-ms.
QCoro::Task<void> runPageLoad(const PageLoad &load, const BenchArgs &args);

} // namespace tw::bench
