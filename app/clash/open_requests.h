#pragma once

// The engine link's open requests: one entry per request id, from the moment
// it is sent until it ends, and one structure of deadlines ordered by time.
// A request ends exactly once: by its reply, or by its deadline. Nothing is
// kept once it has ended; a reply that comes later finds no entry.

#include "clash/deadline_timer.h"
#include "models/qt_json.h"

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tw {

// What data a requester takes: a text, a boolean, or anything.
enum class ReplyKind { text, boolean, any };

// Lives in the waiting coroutine's frame while its request is open.
struct ReplyWaiter {
    ReplyKind kind = ReplyKind::any;
    std::optional<Json> reply; // set by the reply; empty when the deadline ended it
    bool ended = false;
    std::coroutine_handle<> handle; // set once the coroutine has suspended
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

    explicit OpenRequests(std::unique_ptr<DeadlineTimer> timer);
    // Requests still open end as if their deadline had come, from the event
    // loop once this table is gone: their callers get the time-out result.
    ~OpenRequests();
    OpenRequests(const OpenRequests &) = delete;
    OpenRequests &operator=(const OpenRequests &) = delete;

    TimePoint now() const { return m_timer->now(); }

    // Opens `id` until `deadline`; an open request with the same id ends at
    // once, as if its deadline had come.
    void open(std::string id, TimePoint deadline, ReplyWaiter *waiter);

    enum class Completion { noRequest, completed, wrongKind };
    // Ends the request `id` with `data` and resumes its waiter, unless its
    // requester does not take data of that kind (the request stays open).
    Completion complete(std::string_view id, const Json &data);

    bool contains(std::string_view id) const { return m_entries.find(id) != m_entries.end(); }
    int size() const { return int(m_entries.size()); }

private:
    using Deadlines = std::multimap<TimePoint, const std::string *>;
    struct Entry {
        ReplyWaiter *waiter;
        Deadlines::iterator deadline;
    };
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const noexcept {
            return std::hash<std::string_view>{}(id);
        }
    };
    using Entries = std::unordered_map<std::string, Entry, IdHash, std::equal_to<>>;

    // Takes the entry out of both structures, then resumes its waiter.
    void end(Entries::iterator entry, std::optional<Json> reply);
    void expireDue();
    void arm();

    std::unique_ptr<DeadlineTimer> m_timer;
    Entries m_entries;
    Deadlines m_deadlines;
    std::optional<TimePoint> m_armedFor;
    // Guards the resumed coroutines' calls back into this table.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tw
