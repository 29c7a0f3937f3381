#include "clash/open_requests.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

namespace tw {

OpenRequests::OpenRequests(std::unique_ptr<DeadlineTimer> timer)
    : m_timer(std::move(timer)) {
    m_timer->setHandler([this] { expireDue(); });
}

OpenRequests::~OpenRequests() {
    *m_alive = false;
    m_timer->cancel();
    std::vector<ReplyWaiter *> waiting;
    for (auto &[id, entry] : m_entries)
        waiting.push_back(entry.waiter);
    m_entries.clear();
    m_deadlines.clear();
    // Not from inside the destructor: a caller going on from here could still
    // reach the object being destroyed.
    for (ReplyWaiter *waiter : waiting) {
        waiter->ended = true;
        if (!waiter->handle || !QCoreApplication::instance())
            continue;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle = waiter->handle] { handle.resume(); },
            Qt::QueuedConnection);
    }
}

void OpenRequests::open(std::string id, TimePoint deadline, ReplyWaiter *waiter) {
    auto [entry, inserted] = m_entries.try_emplace(std::move(id), Entry{waiter, {}});
    if (!inserted) {
        // The same id again (practically never): the earlier request ends.
        const std::string again = entry->first;
        const std::shared_ptr<bool> alive = m_alive;
        end(entry, std::nullopt);
        if (!*alive)
            return;
        entry = m_entries.try_emplace(again, Entry{waiter, {}}).first;
    }
    entry->second.deadline = m_deadlines.emplace(deadline, &entry->first);
    if (!m_armedFor || deadline < *m_armedFor)
        arm();
}

OpenRequests::Completion OpenRequests::complete(std::string_view id, const Json &data) {
    const auto entry = m_entries.find(id);
    if (entry == m_entries.end())
        return Completion::noRequest;
    switch (entry->second.waiter->kind) {
    case ReplyKind::text:
        if (!data.is_string())
            return Completion::wrongKind;
        break;
    case ReplyKind::boolean:
        if (!data.is_boolean())
            return Completion::wrongKind;
        break;
    case ReplyKind::any:
        break;
    }
    end(entry, data);
    return Completion::completed;
}

void OpenRequests::end(Entries::iterator entry, std::optional<Json> reply) {
    ReplyWaiter *waiter = entry->second.waiter;
    m_deadlines.erase(entry->second.deadline);
    m_entries.erase(entry);
    waiter->reply = std::move(reply);
    waiter->ended = true;
    // The waiter goes on at once; the table is consistent before it does.
    if (waiter->handle)
        waiter->handle.resume();
}

void OpenRequests::expireDue() {
    m_armedFor.reset();
    const std::shared_ptr<bool> alive = m_alive;
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= m_timer->now()) {
        end(m_entries.find(*m_deadlines.begin()->second), std::nullopt);
        if (!*alive)
            return;
    }
    arm();
}

void OpenRequests::arm() {
    if (m_deadlines.empty()) {
        m_armedFor.reset();
        m_timer->cancel();
        return;
    }
    m_armedFor = m_deadlines.begin()->first;
    m_timer->wakeAt(*m_armedFor);
}

} // namespace tw
