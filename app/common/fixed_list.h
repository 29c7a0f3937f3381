#pragma once

// A list bounded to a maximum length that drops its oldest item to make room.
//
// FixedList is a handle with reference semantics: copying the C++ object gives
// the same list (same items, same identity). copyWith() gives a *new* list
// object over the same items, so a state holder can publish a changed list as
// a new value without copying the items; equality is identity, so that new
// object always counts as a change while a plain copy never does.
//
// Used on one thread only; no locking.

#include <QHashFunctions>
#include <QList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace tw {

namespace detail {
inline std::uint64_t nextFixedListIdentity() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
} // namespace detail

template <class T> class FixedList {
public:
    // An unbounded-to-nothing list: it never holds an item. Only useful as a
    // placeholder until a real list is assigned.
    FixedList()
        : FixedList(0) {}

    explicit FixedList(qsizetype maxLength, QList<T> items = {})
        : m_maxLength(maxLength)
        , m_items(std::make_shared<QList<T>>(std::move(items)))
        , m_identity(detail::nextFixedListIdentity()) {}

    qsizetype maxLength() const { return m_maxLength; }
    qsizetype size() const { return m_items->size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return m_items->isEmpty(); }

    // Appends the item; when the list already holds maxLength items the
    // oldest (index 0) goes first.
    void add(const T &item) {
        if (m_maxLength <= 0)
            return;
        while (m_items->size() >= m_maxLength)
            m_items->removeFirst();
        m_items->append(item);
    }

    // Empties the items, and so every list made from this one by copyWith().
    void clear() { m_items->clear(); }

    // The items, oldest first, as a snapshot that later changes don't reach.
    QList<T> list() const { return *m_items; }

    // Index 0 is the oldest item; an index outside the list throws std::out_of_range.
    const T &operator[](qsizetype index) const { return at(index); }
    const T &at(qsizetype index) const {
        if (index < 0 || index >= m_items->size())
            throw std::out_of_range("FixedList index " + std::to_string(index) +
                                    " out of range (size " + std::to_string(m_items->size()) + ")");
        return m_items->at(index);
    }

    // A new list object with the same maximum over the very same items.
    FixedList copyWith() const { return FixedList(m_maxLength, m_items); }

    // Identity: true only for handles of the same list object.
    friend bool operator==(const FixedList &a, const FixedList &b) {
        return a.m_identity == b.m_identity;
    }
    friend size_t qHash(const FixedList &list, size_t seed = 0) {
        return ::qHash(list.m_identity, seed);
    }

private:
    FixedList(qsizetype maxLength, std::shared_ptr<QList<T>> shared)
        : m_maxLength(maxLength)
        , m_items(std::move(shared))
        , m_identity(detail::nextFixedListIdentity()) {}

    qsizetype m_maxLength;
    std::shared_ptr<QList<T>> m_items;
    std::uint64_t m_identity;
};

} // namespace tw
