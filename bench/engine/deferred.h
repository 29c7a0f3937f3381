#pragma once

// Ownership for objects that own sockets. A reply resumes its waiter inside
// the socket's own read call, so a coroutine that ends there (or throws) must
// not delete the socket's owner on the spot: the owner goes on the event
// loop's next turn instead.

#include <QObject>

#include <memory>
#include <utility>

namespace tw::bench {

struct DeleteLater {
    void operator()(QObject *object) const {
        if (object)
            object->deleteLater();
    }
};

template <class T> using Deferred = std::unique_ptr<T, DeleteLater>;

template <class T, class... Args> Deferred<T> makeDeferred(Args &&...args) {
    return Deferred<T>(new T(std::forward<Args>(args)...));
}

} // namespace tw::bench
