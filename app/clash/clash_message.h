#pragma once

// The fan-out of the events that the engine pushes on its own (log lines,
// delay results, new connections, finished provider loads) to the registered
// listeners, in registration order.

#include <QList>
#include <QObject>
#include <QString>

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
    using QObject::QObject;

    // Appends; a listener added twice is called twice.
    void addListener(AppMessageListener *listener);
    // Takes out one occurrence, found by identity.
    void removeListener(AppMessageListener *listener);

    // Feeds the stream with the data of one "message" reply. Listeners are
    // called later, from the event loop, in the order the texts came in.
    void add(const QString &text);

private:
    void dispatch(const QString &text);

    QList<AppMessageListener *> m_listeners;
};

// The one instance, made by the composition root (see base/process_wide.h).
ClashMessage &clashMessage();

} // namespace tw
