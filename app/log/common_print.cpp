#include "log/common_print.h"

#include "base/process_wide.h"
#include "log/process_role.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <limits>

namespace tw {

namespace {
std::function<void(const QString &)> defaultConsole() {
    return [](const QString &line) { qInfo().noquote() << line; };
}
} // namespace

CommonPrint::CommonPrint(QObject *parent)
    : QObject(parent)
    , m_console(defaultConsole()) {}

CommonPrint::~CommonPrint() {
    flush();
}

void CommonPrint::setConsole(std::function<void(const QString &)> console) {
    QMutexLocker lock(&m_mutex);
    m_console = console ? std::move(console) : defaultConsole();
}

// Lines are printed in the order log() was called. The console callback is
// always called with the mutex released: a callback that logs again (a Qt
// message handler routed back here) only queues its line, and whoever is
// printing at the moment prints it next.
void CommonPrint::log(const QString &text) {
    const QString line = QStringLiteral("[Client] ") + text;
    bool schedule = false;
    {
        QMutexLocker lock(&m_mutex);
        m_pending.append(line);
        // A portion ends on the event loop; the next one may print again.
        if (!m_portionScheduled) {
            m_portionScheduled = true;
            schedule = true;
        }
    }
    printWaiting(kPortionLines);
    if (schedule)
        QMetaObject::invokeMethod(
            this,
            [this] { QTimer::singleShot(kPortionIntervalMs, this, &CommonPrint::printPortion); },
            Qt::QueuedConnection);
    if (m_mainInstance && !isServiceIsolate())
        emit logged(line);
}

void CommonPrint::printWaiting(int portionLimit) {
    std::function<void(const QString &)> console;
    for (;;) {
        QString line;
        {
            QMutexLocker lock(&m_mutex);
            if (m_printing || m_pending.isEmpty() || m_printedInPortion >= portionLimit)
                return;
            m_printing = true;
            line = m_pending.takeFirst();
            ++m_printedInPortion;
            console = m_console;
        }
        console(line);
        QMutexLocker lock(&m_mutex);
        m_printing = false;
    }
}

void CommonPrint::printPortion() {
    {
        QMutexLocker lock(&m_mutex);
        m_printedInPortion = 0;
    }
    printWaiting(kPortionLines);
    bool again = false;
    {
        QMutexLocker lock(&m_mutex);
        again = !m_pending.isEmpty() || m_printedInPortion > 0;
        m_portionScheduled = again;
    }
    if (again)
        QTimer::singleShot(kPortionIntervalMs, this, &CommonPrint::printPortion);
}

void CommonPrint::flush() {
    printWaiting(std::numeric_limits<int>::max());
}

CommonPrint &commonPrint() {
    return ProcessWide<CommonPrint>::get();
}

} // namespace tw
