#include "providers/update_loop.h"

#include "clash/clash_core.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"

#include <QPointer>
#include <QTimer>

namespace tw {

UpdateLoop::UpdateLoop(ClashCore &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_timer(new QTimer(this))
    , m_clock([] { return QDateTime::currentDateTime(); }) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kInterval);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_active && !m_passRunning)
            spawnLogged(runPass(), QStringLiteral("An update pass"));
    });
}

UpdateLoop::~UpdateLoop() = default;

void UpdateLoop::setInterval(std::chrono::milliseconds interval) {
    m_timer->setInterval(interval);
}

bool UpdateLoop::isStart() const {
    return m_startTime && *m_startTime < m_clock();
}

bool UpdateLoop::isLooping() const {
    return m_passRunning || m_timer->isActive();
}

QCoro::Task<void> UpdateLoop::handleStart(std::optional<QList<UpdateTask>> tasks) {
    // Taken by the next pass even when this start is superseded by a later
    // one without a list (a restart while connecting keeps these tasks).
    if (tasks)
        m_nextTasks = std::move(tasks);
    const quint64 generation = ++m_generation;
    QPointer<UpdateLoop> self(this);
    auto listening = m_core.startListener();
    const ClashCore::ListenerStart answer = co_await listening;
    if (!self || generation != m_generation)
        co_return; // stopped, or started again, meanwhile
    switch (answer) {
    case ClashCore::ListenerStart::started:
        break;
    // The reason is shown to the customer: in the interface's language.
    case ClashCore::ListenerStart::refused:
        throw EngineStartError(appLocalizations().engineRefusedToStart().toStdString());
    case ClashCore::ListenerStart::noAnswer:
        throw EngineStartError(appLocalizations().engineNoAnswer().toStdString());
    }
    if (!m_startTime)
        m_startTime = m_clock();
    startUpdateTasks();
}

QCoro::Task<void> UpdateLoop::handleStop() {
    m_startTime.reset();
    ++m_generation;
    // Before the engine is asked, so that no pass starts while it answers.
    stopUpdateTasks();
    auto stopping = m_core.stopListener();
    co_await stopping;
}

void UpdateLoop::startUpdateTasks() {
    m_active = true;
    if (isLooping())
        return; // the running pass arms the next one
    spawnLogged(runPass(), QStringLiteral("An update pass"));
}

void UpdateLoop::stopUpdateTasks() {
    m_active = false;
    m_timer->stop();
}

QCoro::Task<void> UpdateLoop::runPass() {
    m_passRunning = true;
    if (m_nextTasks)
        m_tasks = *std::exchange(m_nextTasks, std::nullopt);
    const QList<UpdateTask> tasks = m_tasks;
    QPointer<UpdateLoop> self(this);
    for (const UpdateTask &task : tasks) {
        try {
            auto running = task();
            co_await running;
        } catch (const std::exception &e) {
            commonPrint().log(QStringLiteral("An update task failed: ") +
                              QString::fromUtf8(e.what()));
        } catch (...) {
            commonPrint().log(QStringLiteral("An update task failed with an unknown error"));
        }
        if (!self)
            co_return;
    }
    m_passRunning = false;
    ++m_passCount;
    if (m_active)
        m_timer->start();
    emit passFinished();
}

} // namespace tw
