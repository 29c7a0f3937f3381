#pragma once

// Shared pieces of the engine-link tests: a transport that records what it
// sends, a listener that records events, and a capture of log lines.

#include "clash/clash_handler_interface.h"
#include "clash/clash_message.h"

#include <QEventLoop>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "event_loop.h"
#include "log_capture.h"
#include "run_task.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tw::test {

// A clock that stands still until the test moves it on; the deadline it was
// asked to wake at fires inside advance().
class ManualClock : public DeadlineTimer {
public:
    TimePoint now() const override { return m_now; }
    void wakeAt(TimePoint when) override { m_wake = when; }
    void cancel() override { m_wake.reset(); }
    void advance(std::chrono::nanoseconds step);
    // Whether a wake-up is waiting.
    bool armed() const { return m_wake.has_value(); }

private:
    TimePoint m_now{std::chrono::hours(1000)};
    std::optional<TimePoint> m_wake;
};

struct ManualClockHolder {
    std::unique_ptr<ManualClock> clockOwner = std::make_unique<ManualClock>();
    ManualClock *clock = clockOwner.get();
};

// A transport without a socket: sent lines are kept; replies are handed in
// by the test (or by `autoReply`, one event-loop turn later). Its requests'
// time-outs follow a manual clock: advance() moves it on.
class FakeTransport : private ManualClockHolder, public ClashHandlerInterface {
public:
    FakeTransport()
        : ClashHandlerInterface(std::move(clockOwner)) {}

    void advance(std::chrono::nanoseconds step) { clock->advance(step); }
    bool deadlineArmed() const { return clock->armed(); }

    QStringList sent;
    // Given the decoded request; returns the reply object, or null for none.
    std::function<Json(const Json &request)> autoReply;

    void sendMessage(const QString &text) override;
    QCoro::Task<void> reStart() override { co_return; }
    QCoro::Task<bool> shutdown() override { co_return true; }
    QCoro::Task<bool> destroy() override { co_return true; }
    QCoro::Task<bool> preload() override { co_return true; }

    // Feeds one reply as if the engine had sent it.
    void reply(const Json &object);
    Json lastRequest() const;
};

// The engine's reply to `request`, carrying `data`.
inline Json replyTo(const Json &request, Json data) {
    return Json{{"method", request["method"]}, {"data", std::move(data)}, {"id", request["id"]}};
}

// Records engine events in arrival order as "log:<payload>", "delay:<name>=<value>",
// "request:<id>", "loaded:<name>".
class RecordingListener : public AppMessageListener {
public:
    explicit RecordingListener(QString tag = {})
        : m_tag(std::move(tag)) {}
    QStringList events;
    std::function<void()> onAny;
    void onLog(const Log &log) override;
    void onDelay(const Delay &delay) override;
    void onRequest(const Connection &connection) override;
    void onLoaded(const QString &name) override;

private:
    void add(const QString &event);
    QString m_tag;
};

// Runs a task that must already have ended (no event loop, no waiting).
template <class T> T finishedResult(QCoro::Task<T> &task) {
    if (!task.isReady())
        throw std::logic_error("the task has not ended");
    return runTask(std::move(task));
}

// Runs a task to its end (see run_task.h); callers hand over their task.
template <class T> T awaitTask(QCoro::Task<T> &task) {
    return runTask(std::move(task));
}

template <class T> T awaitTask(QCoro::Task<T> &&task) {
    return runTask(std::move(task));
}

} // namespace tw::test
