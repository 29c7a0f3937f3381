#pragma once

// A subscription never opens the engine's control interface to the network.
//
// An engine configuration may ask for the engine's HTTP controller
// ("external-controller", "external-controller-tls": an address the engine
// listens on, which can read and change everything the engine does). A
// downloaded or imported text keeps such a key only when the address is on
// the loopback interface and the text also sets a non-empty "secret";
// otherwise the key is removed before the text is checked, stored or applied.
// The app's own engine settings are a separate record and stay untouched.
//
// Pure functions of the text: safe on worker threads.

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw {

struct RemovedControllerKey {
    QString key;     // "external-controller" or "external-controller-tls"
    QString address; // as the text gave it (never the secret)
};

struct EngineControllerGuard {
    QByteArray bytes; // the text to use: unchanged, or with the keys removed
    QList<RemovedControllerKey> removed;
    // The keys were removed, but the text's own layout could not be kept
    // (flow style, merge keys): it was written out again from its parsed form.
    bool rewritten = false;

    bool changed() const { return !removed.isEmpty(); }
};

// The text unchanged when it asks for no exposed controller, when it is not a
// YAML mapping, or when it does not parse (the engine's own check then
// refuses it).
EngineControllerGuard guardEngineController(const QByteArray &text);

// "127.0.0.1:9090", "[::1]:9090", "localhost:9090": true. ":9090" (every
// interface), "0.0.0.0:9090", a name or an address elsewhere: false.
bool isLoopbackControllerAddress(const QString &address);

} // namespace tw
