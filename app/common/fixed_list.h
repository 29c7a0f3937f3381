#pragma once

// A list bounded to a maximum length that drops its oldest item to make room.
//
// FixedList is a handle with reference semantics: copying the C++ object gives
// the same list (same items, same identity). copyWith() gives a *new* list
// object over the same items, so a state holder can publish a changed list as
// a new value without copying the items; equality is identity, so that new
// object always counts as a change while a plain copy never does.
//
// The items also count every addition made to them (added()), so a reader
// that took the list before can tell which items are new without comparing.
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
        , m_items(std::make_shared<Items>(Items{std::move(items), 0}))
        , m_identity(detail::nextFixedListIdentity()) {}

    qsizetype maxLength() const { return m_maxLength; }
    qsizetype size() const { return m_items->list.size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return m_items->list.isEmpty(); }

    // How many items were ever added to these items (clear() keeps counting):
    // the newest min(added() - earlier added(), size()) items are the ones
    // added since that earlier reading.
    std::uint64_t added() const { return m_items->added; }

    // Appends the item; when the list already holds maxLength items the
    // oldest (index 0) goes first.
    void add(const T &item) {
        if (m_maxLength <= 0)
            return;
        QList<T> &list = m_items->list;
        while (list.size() >= m_maxLength)
            list.removeFirst();
        list.append(item);
        ++m_items->added;
    }

    // Empties the items, and so every list made from this one by copyWith().
    void clear() { m_items->list.clear(); }

    // The items, oldest first, as a snapshot that later changes don't reach.
    QList<T> list() const { return m_items->list; }

    // Index 0 is the oldest item; an index outside the list throws std::out_of_range.
    const T &operator[](qsizetype index) const { return at(index); }
    const T &at(qsizetype index) const {
        if (index < 0 || index >= size())
            throw std::out_of_range("FixedList index " + std::to_string(index) +
                                    " out of range (size " + std::to_string(size()) + ")");
        return m_items->list.at(index);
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
    struct Items {
        QList<T> list;
        std::uint64_t added;
    };

    FixedList(qsizetype maxLength, std::shared_ptr<Items> shared)
        : m_maxLength(maxLength)
        , m_items(std::move(shared))
        , m_identity(detail::nextFixedListIdentity()) {}

    qsizetype m_maxLength;
    std::shared_ptr<Items> m_items;
    std::uint64_t m_identity;
};

} // namespace tw
