#pragma once

// The open requests of the engine link by id: open addressing over the ids'
// hashes, so that opening and ending a request allocates nothing (the table
// grows and shrinks with the number of open requests, by doubling and
// halving). The ids themselves stay with their owners.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tw {

struct ReplyWaiter;

class RequestIdTable {
public:
    static std::size_t hash(std::string_view id);

    // The waiter whose id is `id` (with that hash), or null.
    ReplyWaiter *find(std::string_view id, std::size_t idHash) const;
    // Adds a waiter whose id is not in the table yet.
    void insert(std::size_t idHash, ReplyWaiter *waiter);
    // Takes out a waiter that is in the table.
    void erase(std::size_t idHash, const ReplyWaiter *waiter);

    std::size_t size() const { return m_size; }
    // Every waiter in the table, in no particular order.
    std::vector<ReplyWaiter *> waiters() const;
    void clear();

private:
    struct Slot {
        std::size_t hash = 0;
        ReplyWaiter *waiter = nullptr; // null: the slot is free
    };

    std::size_t home(std::size_t idHash) const { return idHash & (m_slots.size() - 1); }
    void resize(std::size_t slotCount);

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

} // namespace tw
