#pragma once

// The process-wide objects (the logger, the preferences store, the engine
// link, the panel client ...) are made in one place only: the app's
// composition root (app/root), which makes them in order and destroys them in
// reverse; a test makes the few its code reaches. Each object keeps its
// accessor (commonPrint(), clashCore() ...), which answers the instance
// registered here. Using an accessor while no instance is registered is a
// programming error: the process stops and names the object.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <utility>

namespace tw {

template <class T> class ProcessWideInstance;

// The class's name as written in the code, for the messages below.
template <class T> QByteArray processWideName() {
    int status = 0;
    char *readable = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    const QByteArray name =
        status == 0 && readable ? QByteArray(readable) : QByteArray(typeid(T).name());
    std::free(readable);
    return name;
}

template <class T> class ProcessWide {
public:
    // The registered instance.
    static T &get() {
        T *instance = s_instance.load(std::memory_order_acquire);
        if (!instance)
            qFatal("%s was used before the composition root made it",
                   processWideName<T>().constData());
        return *instance;
    }
    // The registered instance, or none.
    static T *find() { return s_instance.load(std::memory_order_acquire); }

private:
    friend class ProcessWideInstance<T>;
    static inline std::atomic<T *> s_instance{nullptr};
};

// Makes one process-wide object and registers it for as long as it lives.
// Making a second one while the first lives is a programming error.
template <class T> class ProcessWideInstance {
public:
    template <class... Args>
    explicit ProcessWideInstance(Args &&...args)
        : m_object(std::make_unique<T>(std::forward<Args>(args)...)) {
        T *expected = nullptr;
        if (!ProcessWide<T>::s_instance.compare_exchange_strong(expected, m_object.get()))
            qFatal("A second %s was made while the first still lives",
                   processWideName<T>().constData());
    }
    // Unregistered first, so nothing reaches a half-destroyed object.
    ~ProcessWideInstance() {
        ProcessWide<T>::s_instance.store(nullptr, std::memory_order_release);
        m_object.reset();
    }
    ProcessWideInstance(const ProcessWideInstance &) = delete;
    ProcessWideInstance &operator=(const ProcessWideInstance &) = delete;

    T &operator*() const { return *m_object; }
    T *operator->() const { return m_object.get(); }
    T *get() const { return m_object.get(); }

private:
    std::unique_ptr<T> m_object;
};

} // namespace tw
