#include "clash/request_id_table.h"

#include "clash/open_requests.h"

#include <functional>

namespace tw {
namespace {

constexpr std::size_t kFewestSlots = 16;

} // namespace

std::size_t RequestIdTable::hash(std::string_view id) {
    return std::hash<std::string_view>{}(id);
}

ReplyWaiter *RequestIdTable::find(std::string_view id, std::size_t idHash) const {
    if (m_slots.empty())
        return nullptr;
    for (std::size_t at = home(idHash);; at = (at + 1) & (m_slots.size() - 1)) {
        const Slot &slot = m_slots[at];
        if (!slot.waiter)
            return nullptr;
        if (slot.hash == idHash && slot.waiter->id.text() == id)
            return slot.waiter;
    }
}

void RequestIdTable::insert(std::size_t idHash, ReplyWaiter *waiter) {
    // At most half full, so that a search soon meets a free slot.
    if ((m_size + 1) * 2 > m_slots.size())
        resize(m_slots.empty() ? kFewestSlots : m_slots.size() * 2);
    std::size_t at = home(idHash);
    while (m_slots[at].waiter)
        at = (at + 1) & (m_slots.size() - 1);
    m_slots[at] = Slot{idHash, waiter};
    ++m_size;
}

void RequestIdTable::erase(std::size_t idHash, const ReplyWaiter *waiter) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = home(idHash);
    while (m_slots[hole].waiter != waiter)
        hole = (hole + 1) & mask;
    // Moves later entries of the same run back into the hole, so that no
    // search stops early at it.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].waiter; next = (next + 1) & mask) {
        const std::size_t wanted = home(m_slots[next].hash);
        // Whether `wanted` lies cyclically in (hole, next]: then it stays.
        const bool stays =
            hole <= next ? (hole < wanted && wanted <= next) : (hole < wanted || wanted <= next);
        if (!stays) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot{};
    --m_size;
    // Nothing kept for requests that have ended: a burst's room goes again.
    if (m_slots.size() > kFewestSlots && m_size * 8 < m_slots.size())
        resize(m_slots.size() / 2);
}

std::vector<ReplyWaiter *> RequestIdTable::waiters() const {
    std::vector<ReplyWaiter *> all;
    all.reserve(m_size);
    for (const Slot &slot : m_slots) {
        if (slot.waiter)
            all.push_back(slot.waiter);
    }
    return all;
}

void RequestIdTable::clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_size = 0;
}

void RequestIdTable::resize(std::size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.waiter)
            continue;
        std::size_t at = home(slot.hash);
        while (m_slots[at].waiter)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

} // namespace tw
