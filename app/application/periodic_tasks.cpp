/*
 * Waits for a window to paint and repeats two jobs on single-shot timers. For a wait, a PaintWatch
 * filters the events of the window and its child widgets, and the first paint completes the
 * Completer the coroutine awaits. For a job, the timeout spawns a coroutine that does the work,
 * logs an exception and arms its own timer again, so the period counts from the end of one run: a
 * profile update of 30 s puts the starts 1230 s apart. Both jobs obey m_stopped, which is not
 * reset once set.
 */
#include "application/periodic_tasks.h"

#include "common/completer.h"
#include "common/error_text.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tw {

namespace {

// Tells once when a widget below the watched window has painted: in an event
// posted at high priority, so it comes as soon as the paint pass under way
// has ended, before posted work of normal priority (an update request for
// the next frame among it). A queued signal would come after that work, so a
// wait for the first frame would end only after the second.
class PaintWatch : public QObject {
public:
    PaintWatch(QObject *window, Completer<bool> painted)
        : QObject(window)
        , m_painted(std::move(painted)) {
        // Each widget receives its own paint events, so a filter on the window alone would miss a
        // frame that redraws just a child. Children added after this point are not watched.
        window->installEventFilter(this);
        if (auto *w = qobject_cast<QWidget *>(window))
            for (QWidget *child : w->findChildren<QWidget *>())
                child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // One pass can paint many widgets; m_told lets the first of them post the event and the
        // rest pass by.
        if (event->type() == QEvent::Paint && !m_told) {
            m_told = true;
            QCoreApplication::postEvent(this, new QEvent(paintedEventType()),
                                        Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

    bool event(QEvent *event) override {
        if (event->type() != paintedEventType())
            return QObject::event(event);
        m_painted.complete(true);
        return true;
    }

private:
    static QEvent::Type paintedEventType() {
        // Registered once for the process, so the posted event and the test in event() use the
        // same number.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    Completer<bool> m_painted;
    bool m_told = false;
};

} // namespace

[[nodiscard]] QCoro::Task<void> nextPaintOf(QObject *window) {
    if (!window)
        co_return;
    Completer<bool> painted;
    QPointer<PaintWatch> guard(new PaintWatch(window, painted));
    QCoro::Task<bool> waiting = painted.future();
    co_await waiting;
    // The watch is the window's child and may have gone with it. It is deleted later, not at once,
    // because completing the wait can resume this coroutine from inside the watch's own event().
    if (guard)
        guard->deleteLater();
}

[[nodiscard]] QCoro::Task<void> nextPaintOf(QObject *window, std::chrono::milliseconds limit) {
    if (!window)
        co_return;
    Completer<bool> painted;
    QPointer<PaintWatch> guard(new PaintWatch(window, painted));
    // Not the watch's: it ends the wait even when the window went with it.
    QTimer::singleShot(limit, QCoreApplication::instance(),
                       [painted]() mutable { painted.complete(false); });
    QCoro::Task<bool> waiting = painted.future();
    // Running out of time is logged and otherwise treated like a paint, so the caller goes on in
    // both cases.
    if (!co_await waiting)
        commonPrint().log(QStringLiteral("the window was not drawn in time; starting anyway"));
    if (guard)
        guard->deleteLater();
}

PeriodicTasks::PeriodicTasks(Work work, QObject *parent)
    : QObject(parent)
    , m_work(std::move(work))
    , m_groupTimer(new QTimer(this))
    , m_profilesTimer(new QTimer(this)) {
    for (QTimer *timer : {m_groupTimer, m_profilesTimer}) {
        timer->setSingleShot(true);
        // The default coarse timer may be off by 5 %, which is 1 s on the 20 s period and 60 s on
        // the 1200 s one.
        timer->setTimerType(Qt::PreciseTimer);
    }
    m_groupTimer->setInterval(kGroupPeriod);
    m_profilesTimer->setInterval(kProfilesPeriod);
    connect(m_groupTimer, &QTimer::timeout, this,
            [this] { spawnLogged(runGroupTask(), QStringLiteral("the group refresh")); });
    connect(m_profilesTimer, &QTimer::timeout, this,
            [this] { spawnLogged(runProfilesTask(), QStringLiteral("the profile update")); });
}

void PeriodicTasks::armGroupTask() {
    // Arming a timer that is already running starts its period afresh; it does not add a second
    // timeout.
    if (!m_stopped)
        m_groupTimer->start();
}

void PeriodicTasks::armProfilesTask() {
    if (!m_stopped)
        m_profilesTimer->start();
}

void PeriodicTasks::stop() {
    m_stopped = true;
    m_groupTimer->stop();
    m_profilesTimer->stop();
}

QCoro::Task<void> PeriodicTasks::runGroupTask() {
    QPointer<PeriodicTasks> self(this);
    if (m_work.nextFrame) {
        QCoro::Task<void> frame = m_work.nextFrame();
        co_await frame;
    }
    // The frame may be a long time coming. If the object was destroyed or stopped meanwhile, the
    // run ends with no refresh and without arming again.
    if (!self || m_stopped)
        co_return;
    try {
        if (m_work.updateGroups)
            m_work.updateGroups();
    } catch (...) {
        commonPrint().log(QStringLiteral("the group refresh failed: ") +
                          describeError(std::current_exception()));
    }
    armGroupTask();
}

QCoro::Task<void> PeriodicTasks::runProfilesTask() {
    QPointer<PeriodicTasks> self(this);
    try {
        if (m_work.updateProfiles) {
            QCoro::Task<void> updating = m_work.updateProfiles();
            co_await updating;
        }
    } catch (...) {
        commonPrint().log(QStringLiteral("the automatic profile update failed: ") +
                          describeError(std::current_exception()));
    }
    // stop() does not interrupt an update under way, but armProfilesTask() tests m_stopped itself,
    // so no further one follows. Here only the object's survival has to be checked.
    if (self)
        armProfilesTask();
}

} // namespace tw
