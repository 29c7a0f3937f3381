#pragma once

// One window per key: the first call of a window runs its function once, at
// the end of the window; calls while the window is open are dropped. Callers
// pass a function that reads the current state, so one refresh shows all that
// arrived during the window. Runs on the thread that owns the throttler.

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QTimer;

namespace tw {

class Throttler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{600};

    explicit Throttler(QObject *parent = nullptr);
    ~Throttler() override;

    // True when the call was dropped (the key's window is open); false when
    // this call opened a window, whose end runs the function.
    bool call(const QString &key, std::function<void()> function,
              std::chrono::milliseconds duration = kDefaultDuration);

    bool isOpen(const QString &key) const;

private:
    QHash<QString, QTimer *> m_windows;
};

// The one instance, made by the composition root (see base/process_wide.h).
Throttler &throttler();

} // namespace tw
