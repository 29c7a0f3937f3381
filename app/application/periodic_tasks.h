#pragma once

// The app's two periodic tasks, each a one-shot timer armed again only after
// its work: the group refresh every 20 s, which first waits for the next
// frame the window draws (while drawing is paused it waits, so an hour of
// pause gives one refresh, not 180), and the profile update every 1200 s,
// armed again once every due profile was updated. Arming starts nothing
// else; stop() cancels both.

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QTimer;

namespace tw {

class PeriodicTasks : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kGroupPeriod{20000};
    static constexpr std::chrono::milliseconds kProfilesPeriod{1200000};

    struct Work {
        // Completes after the next frame drawn.
        std::function<QCoro::Task<void>()> nextFrame;
        // AppController::updateGroupsDebounce.
        std::function<void()> updateGroups;
        // AppController::autoUpdateProfiles.
        std::function<QCoro::Task<void>()> updateProfiles;
    };

    explicit PeriodicTasks(Work work, QObject *parent = nullptr);

    void armGroupTask();
    void armProfilesTask();
    void stop();

    // The two timers, for tests to fire.
    QTimer &groupTimer() const { return *m_groupTimer; }
    QTimer &profilesTimer() const { return *m_profilesTimer; }

private:
    [[nodiscard]] QCoro::Task<void> runGroupTask();
    [[nodiscard]] QCoro::Task<void> runProfilesTask();

    Work m_work;
    QTimer *m_groupTimer;
    QTimer *m_profilesTimer;
    bool m_stopped = false;
};

// Completes after `window` next paints (any widget of it); nothing asks for
// the frame.
[[nodiscard]] QCoro::Task<void> nextPaintOf(QObject *window);

} // namespace tw
