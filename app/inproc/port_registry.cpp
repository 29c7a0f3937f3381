/*
 * Keeps one queue per open port under a single mutex and carries messages from any thread to the
 * port's own. post() appends to the queue and posts a wake-up event; the port responds with
 * takeWaiting(), which empties the queue and re-arms the wake-up. Library texts enter through the
 * C callback, are decoded and join the same path. Drop notices are built under the lock but logged
 * after its release.
 */
#include "inproc/port_registry.h"

#include "inproc/library_text.h"
#include "log/common_print.h"

#include <QCoreApplication>

namespace tw {

namespace {

int32_t postFromLibrary(void *context, int64_t port, const char *text) {
    // The context is the registry that filled the table, so it must outlive the library's last
    // post.
    return static_cast<PortRegistry *>(context)->postLibraryText(port, text) ? 1 : 0;
}

} // namespace

PortRegistry::PortRegistry() {
    m_nativeApi.version = TW_NATIVE_API_VERSION;
    m_nativeApi.context = this;
    m_nativeApi.postText = &postFromLibrary;
}

PortRegistry::~PortRegistry() = default;

PortId PortRegistry::open(ReceivePort *port) {
    QMutexLocker lock(&m_mutex);
    // Counting starts at 1, which leaves 0 for a SendPort that names no port.
    const PortId id = ++m_lastId;
    m_open.insert(id, Entry{port, {}, false});
    return id;
}

void PortRegistry::close(PortId port) {
    bool dropped = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto entry = m_open.constFind(port);
        if (entry == m_open.constEnd())
            return;
        // Read before the erase destroys the queue. The notice waits until this scope ends because
        // noteDropped() takes the same non-recursive mutex.
        dropped = !entry->waiting.empty();
        m_open.erase(entry);
    }
    if (dropped)
        noteDropped(port);
}

bool PortRegistry::isOpen(PortId port) const {
    QMutexLocker lock(&m_mutex);
    return m_open.contains(port);
}

bool PortRegistry::post(PortId port, PortMessage message) {
    std::optional<QString> notice;
    {
        QMutexLocker lock(&m_mutex);
        const auto entry = m_open.find(port);
        if (entry != m_open.end()) {
            entry->waiting.push_back(std::move(message));
            // Posted under the lock: a port is unregistered (under the same
            // lock) before it is destroyed, so the object is alive here.
            if (!entry->wakeUpPosted) {
                // Three posts before the port wakes give three queued messages but one event.
                entry->wakeUpPosted = true;
                QCoreApplication::postEvent(entry->port,
                                            new QEvent(ReceivePort::wakeUpEventType()));
            }
            return true;
        }
        notice = dropNoticeLocked(port);
    }
    if (notice)
        commonPrint().log(*notice);
    return false;
}

bool PortRegistry::postLibraryText(PortId port, const char *text) {
    if (text == nullptr) {
        commonPrint().log(
            QStringLiteral("The engine library posted no text to port %1; dropped").arg(port));
        return false;
    }
    return post(port, decodeLibraryText(text, QStringLiteral("a message to port %1").arg(port)));
}

std::deque<PortMessage> PortRegistry::takeWaiting(PortId port) {
    QMutexLocker lock(&m_mutex);
    const auto entry = m_open.find(port);
    if (entry == m_open.end())
        return {};
    // Cleared under the same lock that empties the queue, so the next post sends a new event;
    // otherwise its message would wait without a wake-up.
    entry->wakeUpPosted = false;
    return std::exchange(entry->waiting, {});
}

std::optional<QString> PortRegistry::dropNoticeLocked(PortId port) {
    if (m_dropsReported.contains(port))
        return std::nullopt;
    m_dropsReported.insert(port);
    // With m_lastId at 5, port 3 is reported as closed, while ports 0 and 9 are reported as not
    // existing.
    const bool wasOpened = port > 0 && port <= m_lastId;
    return wasOpened ? QStringLiteral("Port %1 is closed; a message to it was dropped (later ones "
                                      "are dropped without notice)")
                           .arg(port)
                     : QStringLiteral("There is no port %1; a message to it was dropped (later "
                                      "ones are dropped without notice)")
                           .arg(port);
}

void PortRegistry::noteDropped(PortId port) {
    std::optional<QString> notice;
    {
        QMutexLocker lock(&m_mutex);
        notice = dropNoticeLocked(port);
    }
    if (notice)
        commonPrint().log(*notice);
}

bool PortRegistry::registerPortWithName(const SendPort &port, const QString &name) {
    QMutexLocker lock(&m_mutex);
    if (m_names.contains(name))
        return false;
    // Closing a port leaves its name in place: a lookup still finds it, but sending to it returns
    // false.
    m_names.insert(name, port);
    return true;
}

std::optional<SendPort> PortRegistry::lookupPortByName(const QString &name) const {
    QMutexLocker lock(&m_mutex);
    const auto found = m_names.constFind(name);
    if (found == m_names.constEnd())
        return std::nullopt;
    // Copied out while the lock is held, since another thread may change the table afterwards.
    return *found;
}

bool PortRegistry::removePortNameMapping(const QString &name) {
    QMutexLocker lock(&m_mutex);
    return m_names.remove(name) > 0;
}

PortRegistry &portRegistry() {
    static PortRegistry *registry = new PortRegistry;
    return *registry;
}

} // namespace tw
