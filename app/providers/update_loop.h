#pragma once

// The one-second update loop while connected: a pass awaits each task in
// order, then one timer of a second starts the next pass, so passes never
// overlap and the tasks run every second plus the time a pass takes.
//
// handleStart asks the engine to start its listeners and only when it agrees
// records the start time (the first one: a restart of the engine while
// connected keeps the run time going) and starts the loop; a refusal or no
// answer raises EngineStartError and leaves the state as it was, so nothing
// shows a connection the engine did not make. handleStop clears the start
// time and cancels the loop. A
// generation counter keeps one loop only when a start and a stop race with
// the listener request or with a pass: a start superseded by a later start
// or stop while it awaited the listener starts nothing. A failing task is
// logged; the pass goes on with the next task and the loop re-arms.

#include <QDateTime>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QTimer;

namespace tw {

class ClashCore;

// The engine did not start its listeners; the text is the reason shown.
class EngineStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UpdateLoop : public QObject {
    Q_OBJECT
public:
    using UpdateTask = std::function<QCoro::Task<void>()>;
    static constexpr std::chrono::milliseconds kInterval{1000};

    explicit UpdateLoop(ClashCore &core, QObject *parent = nullptr);
    ~UpdateLoop() override;

    // A new list replaces the tasks from the next pass on; none keeps them.
    [[nodiscard]] QCoro::Task<void>
    handleStart(std::optional<QList<UpdateTask>> tasks = std::nullopt);
    [[nodiscard]] QCoro::Task<void> handleStop();

    // Connected: a start time that lies in the past.
    bool isStart() const;
    std::optional<QDateTime> startTime() const { return m_startTime; }
    // A pass runs or the next one is armed.
    bool isLooping() const;
    int passCount() const { return m_passCount; }

    // Tests: a shorter pause between passes and their own clock.
    void setInterval(std::chrono::milliseconds interval);
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void passFinished();

private:
    void startUpdateTasks();
    void stopUpdateTasks();
    [[nodiscard]] QCoro::Task<void> runPass();

    ClashCore &m_core;
    QTimer *m_timer;
    std::function<QDateTime()> m_clock;
    std::optional<QDateTime> m_startTime;
    QList<UpdateTask> m_tasks;
    std::optional<QList<UpdateTask>> m_nextTasks; // taken when the next pass begins
    quint64 m_generation = 0;
    bool m_active = false;
    bool m_passRunning = false;
    int m_passCount = 0;
};

} // namespace tw
