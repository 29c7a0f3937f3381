#pragma once

// Leaving the app: one run, whoever asks (the window, the tray, a signal, the
// end of the session). The steps are independent: a step that fails is
// logged ("退出过程中发生错误: <step>: <error>") and the next one still runs, so a
// failed save never leaves the system proxy set.
//
// Time is bounded twice. Each step has a budget of its own: one that runs
// out is logged by name and left running while the next one starts, so a
// slow desktop setting cannot keep the settings from being saved or the
// engine from being stopped. The whole run has a bound (kBound): when it is
// reached the process leaves, logging the step it was in, whatever is still
// waiting. The budgets are each step's own so that the first, slow-ish step
// (putting the system proxy back) never eats the time of the rest.

#include "common/page_clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace tw {

class ExitSequence : public QObject {
    Q_OBJECT
public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kBound{3000};

    struct Step {
        QString name;
        Millis budget;
        std::function<QCoro::Task<void>()> run;
    };

    // `leave` ends the process (System::exit); it is called once. The
    // budgets and the bound are measured on `clock` (tests pass one whose
    // time they move); none: a clock of its own.
    ExitSequence(QList<Step> steps, std::function<void()> leave, PageClock *clock = nullptr,
                 QObject *parent = nullptr);
    ~ExitSequence() override;

    // Runs the steps in order, then leaves; a second call waits for nothing
    // and changes nothing.
    [[nodiscard]] QCoro::Task<void> run();
    // Starts the run unless it has started and returns once the app has
    // left (a nested event loop, bounded by kBound): for callers that must
    // not return before, like the answer to the end of the session.
    void runAndWait();

    bool started() const { return m_started; }
    bool left() const { return m_left; }

signals:
    void leftApp();

private:
    void leave();
    void cancelDeadlines();

    QList<Step> m_steps;
    std::function<void()> m_leave;
    QPointer<PageClock> m_clock;
    PageClock::Id m_boundId = 0;
    PageClock::Id m_budgetId = 0;
    // The step under way, for the bound's log line.
    QString m_current;
    bool m_started = false;
    bool m_left = false;
};

} // namespace tw
