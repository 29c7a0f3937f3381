#pragma once

// Leaving the app: one run, whoever asks (the window, the tray, a signal, the
// end of the session). The steps are independent: a step that fails is
// logged ("退出过程中发生错误: <error>") and the next one still runs, so a
// failed save never leaves the system proxy set. A watchdog ends the process
// 300 ms after the run began, whatever a step is waiting for.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace tw {

class ExitSequence : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWatchdog{300};

    struct Step {
        QString name;
        std::function<QCoro::Task<void>()> run;
    };

    // `leave` ends the process (System::exit); it is called once.
    ExitSequence(QList<Step> steps, std::function<void()> leave, QObject *parent = nullptr);
    ~ExitSequence() override;

    // Runs the steps in order, then leaves; a second call waits for nothing
    // and changes nothing.
    [[nodiscard]] QCoro::Task<void> run();

    bool started() const { return m_started; }
    bool left() const { return m_left; }
    // The watchdog, for tests to fire at will.
    QTimer &watchdog() const { return *m_watchdog; }

private:
    void leave();

    QList<Step> m_steps;
    std::function<void()> m_leave;
    QTimer *m_watchdog;
    bool m_started = false;
    bool m_left = false;
};

} // namespace tw
