#include "application/periodic_tasks.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace tw {

namespace {

// Tells once when a widget below the watched window has painted.
class PaintWatch : public QObject {
    Q_OBJECT
public:
    explicit PaintWatch(QObject *window)
        : QObject(window) {
        window->installEventFilter(this);
        if (auto *w = qobject_cast<QWidget *>(window))
            for (QWidget *child : w->findChildren<QWidget *>())
                child->installEventFilter(this);
    }

signals:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_told) {
            m_told = true;
            QMetaObject::invokeMethod(this, &PaintWatch::painted, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_told = false;
};

} // namespace

[[nodiscard]] QCoro::Task<void> nextPaintOf(QObject *window) {
    if (!window)
        co_return;
    auto *watch = new PaintWatch(window);
    QPointer<PaintWatch> guard(watch);
    auto paintedSignal = qCoro(watch, &PaintWatch::painted);
    co_await paintedSignal;
    if (guard)
        guard->deleteLater();
}

QCoro::Task<void> nextPaintOf(QObject *window, std::chrono::milliseconds limit) {
    if (!window)
        co_return;
    auto *watch = new PaintWatch(window);
    QPointer<PaintWatch> guard(watch);
    auto paintedSignal = qCoro(watch, &PaintWatch::painted, limit);
    const auto painted = co_await paintedSignal;
    if (!painted)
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
    if (self)
        armProfilesTask();
}

} // namespace tw

#include "periodic_tasks.moc"
