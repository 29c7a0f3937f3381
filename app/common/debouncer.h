#pragma once

// One pending call per tag: a new call under the same tag replaces the pending
// one, so only the last call of a burst runs, `duration` after that call.
// Everything runs on the thread that owns the debouncer (the UI thread); the
// function runs in a later event, after the caller has returned.

#include "enum/enums.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace tw {

class Debouncer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{600};

    explicit Debouncer(QObject *parent = nullptr);
    ~Debouncer() override;

    // Arms a one-shot timer of `duration` under `tag`, cancelling the one that
    // is pending there. When it fires the tag's entry goes first, then the
    // function runs (arguments travel inside the function object).
    void call(DebounceTag tag, std::function<void()> function,
              std::chrono::milliseconds duration = kDefaultDuration);

    // Cancels the tag's pending call, if any; its function does not run.
    void cancel(DebounceTag tag);

    bool isPending(DebounceTag tag) const;

private:
    struct Pending {
        QTimer *timer = nullptr;
        std::function<void()> function;
    };
    void fire(DebounceTag tag, QTimer *timer);

    QHash<DebounceTag, Pending> m_pending;
};

// The one instance, made by the composition root (see base/process_wide.h).
Debouncer &debouncer();

} // namespace tw
