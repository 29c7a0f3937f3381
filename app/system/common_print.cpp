/*
 * Prints log lines to a console function in portions, so a burst of logging is spread over time.
 * log() prints at once while the current portion has room and nothing waits, and queues the line
 * otherwise; printPortion() then empties the queue on a timer, up to kPortionLines per interval.
 * The queue, the count and the scheduled flag are shared under one mutex.
 */
#include "system/common_print.h"

#include "system/process_role.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

namespace tw {

CommonPrint::CommonPrint(QObject *parent)
    : QObject(parent)
    , m_console([](const QString &line) { qInfo().noquote() << line; }) {}

CommonPrint::~CommonPrint() {
    flush();
}

void CommonPrint::setConsole(std::function<void(const QString &)> console) {
    QMutexLocker lock(&m_mutex);
    m_console = std::move(console);
}

void CommonPrint::log(const QString &text) {
    const QString line = QStringLiteral("[Client] ") + text;
    bool printNow = false;
    bool schedule = false;
    {
        QMutexLocker lock(&m_mutex);
        // A line may skip the queue only when the queue is empty; otherwise it would overtake
        // older lines.
        if (m_pending.isEmpty() && m_printedInPortion < kPortionLines) {
            ++m_printedInPortion;
            printNow = true;
        } else {
            m_pending.append(line);
        }
        // A portion ends on the event loop; the next one may print again.
        if (!m_portionScheduled) {
            m_portionScheduled = true;
            schedule = true;
        }
        if (printNow)
            m_console(line);
    }
    // log() may run on another thread, so the timer is created through a queued call on this
    // object's own thread.
    if (schedule)
        QMetaObject::invokeMethod(
            this,
            [this] { QTimer::singleShot(kPortionIntervalMs, this, &CommonPrint::printPortion); },
            Qt::QueuedConnection);
    if (m_mainInstance && !isServiceIsolate())
        emit logged(line);
}

void CommonPrint::printPortion() {
    bool again = false;
    {
        QMutexLocker lock(&m_mutex);
        m_printedInPortion = 0;
        while (!m_pending.isEmpty() && m_printedInPortion < kPortionLines) {
            m_console(m_pending.takeFirst());
            ++m_printedInPortion;
        }
        // After a portion that printed something, one more interval is waited even with an empty
        // queue, so that lines logged meanwhile still count against that portion. The timer chain
        // ends after an interval that printed nothing.
        again = !m_pending.isEmpty() || m_printedInPortion > 0;
        m_portionScheduled = again;
    }
    if (again)
        QTimer::singleShot(kPortionIntervalMs, this, &CommonPrint::printPortion);
}

void CommonPrint::flush() {
    QMutexLocker lock(&m_mutex);
    while (!m_pending.isEmpty())
        m_console(m_pending.takeFirst());
}

CommonPrint &commonPrint() {
    static CommonPrint instance;
    return instance;
}

} // namespace tw
