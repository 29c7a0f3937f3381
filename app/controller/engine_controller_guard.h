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
    // The text may ask for a controller but could not be read: it must not be
    // used (bytes stay as given).
    bool unreadable = false;

    bool changed() const { return !removed.isEmpty(); }
};

// The text is read as the engine reads it: UTF-8 (with or without a
// byte-order mark), UTF-16 or UTF-32 with a byte-order mark, and UTF-16
// without one (told by its zero bytes). A text with something to remove comes
// back as UTF-8. The text unchanged when it asks for no exposed controller or
// when it is not a YAML mapping (the engine's own check then refuses it);
// `unreadable` when it could ask for one but does not parse.
EngineControllerGuard guardEngineController(const QByteArray &text);

// The error text for a profile the guard could not read.
QString unreadableProfileText();

// "127.0.0.1:9090", "[::1]:9090", "localhost:9090": true. ":9090" (every
// interface), "0.0.0.0:9090", a name or an address elsewhere: false.
bool isLoopbackControllerAddress(const QString &address);

} // namespace tw
