#pragma once

// A page's copy of a bounded store list (requests, logs), refreshed at most
// once per throttle window: each change that differs from the copy becomes
// `latest` and opens the window of `key` (the process-wide throttler); when
// the window ends, `take` runs once and shows whatever is latest by then.

#include "common/fixed_list.h"
#include "common/throttler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace tw {

template <class T, class Source>
void followThrottled(QObject *owner, Source &source, QList<T> &latest, const QString &key,
                     std::chrono::milliseconds window, std::function<void()> take) {
    source.subscribe(owner, [owner, &latest, key, window, take](const FixedList<T> &next) {
        QList<T> items = next.list();
        if (items == latest)
            return;
        latest = std::move(items);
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
