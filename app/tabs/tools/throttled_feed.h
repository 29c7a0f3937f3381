#pragma once

// A page's handle on a bounded store list (requests, logs), taken at most
// once per throttle window: each change becomes `latest` and opens the window
// of `key` (the process-wide throttler); when the window ends, `take` runs
// once and reads whatever is latest by then. `latest` is a handle on the
// store's items, never a copy of them: a copy held between two additions
// would make the store copy its whole list at each one.

#include "common/fixed_list.h"
#include "common/throttler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace tw {

template <class T, class Source>
void followThrottled(QObject *owner, Source &source, FixedList<T> &latest, const QString &key,
                     std::chrono::milliseconds window, std::function<void()> take) {
    source.subscribe(owner, [owner, &latest, key, window, take](const FixedList<T> &next) {
        if (next == latest)
            return;
        latest = next;
        const QPointer<QObject> alive(owner);
        throttler().call(
            key,
            [alive, take] {
                if (alive)
                    take();
            },
            window);
    });
}

} // namespace tw
