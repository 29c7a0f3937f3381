#pragma once

// The fan-out of the events that the engine pushes on its own (log lines,
// delay results, new connections, finished provider loads) to the registered
// listeners, in registration order.

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

namespace tw {

class Log;
struct Delay;
struct Connection;

class AppMessageListener {
public:
    virtual ~AppMessageListener() = default;
    virtual void onLog(const Log &) {}
    virtual void onDelay(const Delay &) {}
    virtual void onRequest(const Connection &) {}
    virtual void onLoaded(const QString &) {}
};

class ClashMessage : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long one turn of the event loop hands events on before it lets the
    // window draw and the timers run; the rest waits for the next turn.
    static constexpr std::chrono::microseconds kSlice{2500};

    explicit ClashMessage(QObject *parent = nullptr);

    // Appends; a listener added twice is called twice.
    void addListener(AppMessageListener *listener);
    // Takes out one occurrence, found by identity.
    void removeListener(AppMessageListener *listener);

    // Feeds the stream with the data of one "message" reply (UTF-8).
    // Listeners are called later, from the event loop, in the order the texts
    // came in: as many a turn as fit in kSlice, at least one.
    void add(std::string text);

    // Events added and not handed on yet.
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }
    // Tests: the clock the slices are timed by.
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    void dispatchSlice();
    void dispatch(std::string text);

    QList<AppMessageListener *> m_listeners;
    std::deque<std::string> m_pending;
    bool m_scheduled = false;
    Clock m_clock;
};

// The one instance, made by the composition root (see base/process_wide.h).
ClashMessage &clashMessage();

} // namespace tw
