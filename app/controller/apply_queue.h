#pragma once

// Sends of the engine configuration never overlap. A request made while a
// run is under way joins the one next run, so a burst of requests gives at
// most one more run after the current one: a full apply absorbs a
// configuration update, and two updates merge into a patch only when both
// were patches. Every request a run carries gets that run's outcome.

#include "common/completer.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tw {

class ApplyQueue : public QObject {
    Q_OBJECT
public:
    struct Job {
        bool fullApply = false; // the whole apply, else only the configuration
        bool isPatch = false;   // for a configuration update
    };
    struct Run {
        Job job;
        Completer<bool> done;
        // The failure was shown to the user by one of the requests it carries.
        bool failureShown = false;
    };
    using Runner = std::function<QCoro::Task<void>(Job)>;

    ApplyQueue(Runner runner, QObject *parent = nullptr);
    // Requests still waiting fail with a text of their own.
    ~ApplyQueue() override;

    // The run that carries the request: started now when nothing runs, else
    // the next one. Await `done.future()` for its outcome.
    std::shared_ptr<Run> enqueue(Job job);

    bool isRunning() const { return m_current != nullptr; }
    // Runs finished so far (tests).
    int finishedRuns() const { return m_finished; }

    static Job merged(const Job &a, const Job &b);

private:
    [[nodiscard]] QCoro::Task<void> drive(std::shared_ptr<Run> run);

    Runner m_runner;
    std::shared_ptr<Run> m_current;
    std::shared_ptr<Run> m_next;
    int m_finished = 0;
};

} // namespace tw
