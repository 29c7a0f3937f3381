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
    const std::vector<ReplyWaiter *> waiting = m_ids.waiters();
    m_ids.clear();
    m_queues.clear();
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

std::string_view OpenRequests::open(const RequestId &id, Duration timeout, ReplyWaiter *waiter) {
    waiter->id = id;
    waiter->idHash = RequestIdTable::hash(id.text());
    if (ReplyWaiter *same = m_ids.find(id.text(), waiter->idHash)) {
        // The same id again (practically never): the earlier request ends.
        const std::shared_ptr<bool> alive = m_alive;
        end(same, std::nullopt);
        if (!*alive)
            return waiter->id.text();
    }
    waiter->timeout = timeout;
    waiter->deadline = m_timer->now() + timeout;
    m_ids.insert(waiter->idHash, waiter);
    enqueue(waiter);
    if (!m_armedFor || waiter->deadline < *m_armedFor) {
        m_armedFor = waiter->deadline;
        m_timer->wakeAt(waiter->deadline);
    }
    return waiter->id.text();
}

OpenRequests::Completion OpenRequests::complete(std::string_view id, Json data) {
    ReplyWaiter *waiter = m_ids.find(id, RequestIdTable::hash(id));
    if (!waiter)
        return Completion::noRequest;
    switch (waiter->kind) {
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
    end(waiter, std::move(data));
    return Completion::completed;
}

void OpenRequests::enqueue(ReplyWaiter *waiter) {
    Queue &queue = m_queues[waiter->timeout];
    // Behind the last one whose deadline is not later: at the end, unless a
    // clock handed in by a test went back.
    ReplyWaiter *before = queue.last;
    while (before && waiter->deadline < before->deadline)
        before = before->earlier;
    waiter->earlier = before;
    waiter->later = before ? before->later : queue.first;
    (waiter->later ? waiter->later->earlier : queue.last) = waiter;
    (before ? before->later : queue.first) = waiter;
}

void OpenRequests::dequeue(ReplyWaiter *waiter) {
    const auto queue = m_queues.find(waiter->timeout);
    (waiter->earlier ? waiter->earlier->later : queue->second.first) = waiter->later;
    (waiter->later ? waiter->later->earlier : queue->second.last) = waiter->earlier;
    waiter->earlier = waiter->later = nullptr;
    if (!queue->second.first)
        m_queues.erase(queue);
}

ReplyWaiter *OpenRequests::earliest() const {
    ReplyWaiter *found = nullptr;
    for (const auto &[timeout, queue] : m_queues) {
        if (!found || queue.first->deadline < found->deadline)
            found = queue.first;
    }
    return found;
}

void OpenRequests::end(ReplyWaiter *waiter, std::optional<Json> reply) {
    m_ids.erase(waiter->idHash, waiter);
    dequeue(waiter);
    waiter->reply = std::move(reply);
    waiter->ended = true;
    // The waiter goes on at once; the table is consistent before it does (a
    // wake-up armed for an earlier time than any open request's only comes
    // early and is armed again then).
    if (m_ids.size() > 0) {
        if (waiter->handle)
            waiter->handle.resume();
        return;
    }
    // The last open request gone, no wake-up is left for a deadline nobody
    // waits on: an idle link (the update loop's one request a second, each
    // answered at once) never wakes the event loop for nothing. Not before
    // the waiter has gone on, though: one that sends its next request at once
    // (one in flight at a time) keeps the wake-up as it is, instead of
    // stopping the timer and starting it again for every request.
    const std::shared_ptr<bool> alive = m_alive;
    if (waiter->handle)
        waiter->handle.resume();
    if (*alive && m_ids.size() == 0 && m_armedFor) {
        m_armedFor.reset();
        m_timer->cancel();
    }
}

void OpenRequests::expireDue() {
    m_armedFor.reset();
    const std::shared_ptr<bool> alive = m_alive;
    const TimePoint now = m_timer->now();
    while (ReplyWaiter *due = earliest()) {
        if (due->deadline > now)
            break;
        end(due, std::nullopt);
        if (!*alive)
            return;
    }
    arm();
}

void OpenRequests::endAll() {
    const std::shared_ptr<bool> alive = m_alive;
    // A resumed caller may open new requests: those went to the next engine
    // and stay, so only the ones open now end.
    std::vector<ReplyWaiter *> open;
    while (ReplyWaiter *first = earliest()) {
        dequeue(first);
        m_ids.erase(first->idHash, first);
        open.push_back(first);
    }
    m_armedFor.reset();
    m_timer->cancel();
    for (ReplyWaiter *waiter : open) {
        waiter->reply.reset();
        waiter->ended = true;
        if (waiter->handle)
            waiter->handle.resume();
        if (!*alive)
            return;
    }
    arm();
}

void OpenRequests::arm() {
    ReplyWaiter *next = earliest();
    if (!next) {
        m_armedFor.reset();
        m_timer->cancel();
        return;
    }
    m_armedFor = next->deadline;
    m_timer->wakeAt(*m_armedFor);
}

} // namespace tw
