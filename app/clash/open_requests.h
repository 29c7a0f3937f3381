#pragma once

// The engine link's open requests: one entry per request id, from the moment
// it is sent until it ends, and the deadlines ordered by time. A request ends
// exactly once: by its reply, or by its deadline. Nothing is kept once it has
// ended; a reply that comes later finds no entry.
//
// Under load thousands of requests are open at once, so opening and ending
// one must cost little: the deadline links live in the waiter itself (in the
// waiting coroutine's frame), the ids are found by open addressing, and
// each id is hashed once when it opens.

#include "clash/action_wire.h"
#include "clash/deadline_timer.h"
#include "clash/request_id_table.h"
#include "models/qt_json.h"

#include <coroutine>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// What data a requester takes: a text, a boolean, or anything.
enum class ReplyKind { text, boolean, any };

// Lives in the waiting coroutine's frame while its request is open.
struct ReplyWaiter {
    ReplyKind kind = ReplyKind::any;
    std::optional<Json> reply; // set by the reply; empty when the deadline ended it
    bool ended = false;
    std::coroutine_handle<> handle; // set once the coroutine has suspended

private:
    friend class OpenRequests;
    friend class RequestIdTable;
    // Kept by OpenRequests while the request is open.
    RequestId id;
    std::size_t idHash = 0;
    DeadlineTimer::Clock::duration timeout{};
    DeadlineTimer::TimePoint deadline;
    ReplyWaiter *earlier = nullptr; // neighbours among the requests of the same time-out
    ReplyWaiter *later = nullptr;
};

// co_await: suspends until the request has ended. Holds a plain pointer, so
// it is trivially destructible (GCC 12 may destroy a co_await temporary
// twice).
struct AwaitRequestEnd {
    ReplyWaiter *waiter;
    bool await_ready() const noexcept { return waiter->ended; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
    void await_resume() const noexcept {}
};

class OpenRequests {
public:
    using TimePoint = DeadlineTimer::TimePoint;
    using Duration = DeadlineTimer::Clock::duration;

    explicit OpenRequests(std::unique_ptr<DeadlineTimer> timer);
    // Requests still open end as if their deadline had come, from the event
    // loop once this table is gone: their callers get the time-out result.
    ~OpenRequests();
    OpenRequests(const OpenRequests &) = delete;
    OpenRequests &operator=(const OpenRequests &) = delete;

    TimePoint now() const { return m_timer->now(); }

    // Opens `id` for `timeout` from now, and gives the id as the waiter
    // keeps it; an open request with the same id ends at once, as if its
    // deadline had come.
    std::string_view open(const RequestId &id, Duration timeout, ReplyWaiter *waiter);

    enum class Completion { noRequest, completed, wrongKind };
    // Ends the request `id` with `data` and resumes its waiter, unless its
    // requester does not take data of that kind (the request stays open).
    Completion complete(std::string_view id, Json data);

    // Ends every open request as if its deadline had come (the engine they
    // were sent to is gone, so no reply can come); oldest first.
    void endAll();

    bool contains(std::string_view id) const {
        return m_ids.find(id, RequestIdTable::hash(id)) != nullptr;
    }
    int size() const { return int(m_ids.size()); }

private:
    // The requests of one time-out, oldest first. The clock only goes
    // forward, so they are in the order of their deadlines too; there are
    // only as many queues as different time-outs are open at once.
    struct Queue {
        ReplyWaiter *first = nullptr;
        ReplyWaiter *last = nullptr;
    };

    void enqueue(ReplyWaiter *waiter);
    void dequeue(ReplyWaiter *waiter);
    // The open request with the earliest deadline, if any.
    ReplyWaiter *earliest() const;
    // Takes the request out of both structures, then resumes its waiter.
    void end(ReplyWaiter *waiter, std::optional<Json> reply);
    void expireDue();
    void arm();

    std::unique_ptr<DeadlineTimer> m_timer;
    RequestIdTable m_ids;
    std::map<Duration, Queue> m_queues;
    std::optional<TimePoint> m_armedFor;
    // Guards the resumed coroutines' calls back into this table.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tw
