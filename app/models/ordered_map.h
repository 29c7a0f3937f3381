/*
 * Pairs a list, which holds the order, with a hash index, which answers look-ups; both classes
 * change the two together and are correct only while they agree. The map's index stores each key's
 * position in the list, so a removal has to rebuild it. The set's index holds the items themselves
 * and needs no rebuild.
 */
#pragma once

// Map and set fields of records. They keep insertion order, which is the
// order their JSON is written in, and compare by content whatever the order.
// A hash index beside the entries keeps look-ups and filling linear in the
// number of entries: a reply with thousands of keys is read in one pass.

#include <QHashFunctions>
#include <QList>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tw {

namespace detail {
// Enumerations are hashed through their underlying integer, so they need no qHash of their own;
// other key types must have one.
template <class K> struct OrderedKeyHash {
    size_t operator()(const K &key) const {
        if constexpr (std::is_enum_v<K>)
            return std::hash<std::underlying_type_t<K>>()(std::underlying_type_t<K>(key));
        else
            return size_t(qHash(key));
    }
};
} // namespace detail

template <class K, class V> class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;
    // A key listed twice keeps its first place and takes its last value: {a, 1}, {b, 2}, {a, 3}
    // gives a = 3, then b = 2.
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto &e : entries)
            insert(e.first, e.second);
    }

    // Inserts or replaces; a replaced key keeps its place.
    void insert(const K &key, const V &value) {
        if (auto *v = find(key)) {
            *v = value;
            return;
        }
        // The size before the append is the position the new entry is about to take, so this line
        // must come first.
        m_index.emplace(key, m_entries.size());
        m_entries.append({key, value});
    }
    // Costs a pass over all entries, because those behind the removed one move up. With a, b, c at
    // 0, 1, 2, removing a leaves b at 0 and c at 1, and the old index would point one too far.
    // Returns false for an unknown key.
    bool remove(const K &key) {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        m_entries.removeAt(it->second);
        reindex();
        return true;
    }
    bool contains(const K &key) const { return m_index.count(key) != 0; }
    V value(const K &key, const V &fallback = V()) const {
        const V *v = find(key);
        return v ? *v : fallback;
    }
    // The pointer leads into the list's storage, so don't hold it across an insert, remove or
    // clear.
    const V *find(const K &key) const {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    // The value may be changed in place without touching the index, which depends on keys and
    // positions only.
    V *find(const K &key) {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    QList<K> keys() const {
        QList<K> out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    // Iteration is read-only: a key changed through an iterator would no longer match the index.
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    // Keys are unique, so with equal sizes it is enough to find each entry of a in b with an equal
    // value.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b) {
        if (a.size() != b.size())
            return false;
        for (const auto &e : a.m_entries) {
            const V *v = b.find(e.first);
            if (!v || !(*v == e.second))
                return false;
        }
        return true;
    }

private:
    void reindex() {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].first, i);
    }

    QList<Entry> m_entries;
    std::unordered_map<K, qsizetype, detail::OrderedKeyHash<K>> m_index;
};

template <class T> class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items) {
        for (const auto &i : items)
            insert(i);
    }
    // Returns false for an item already present, which keeps its first place.
    bool insert(const T &item) {
        if (!m_index.insert(item).second)
            return false;
        m_items.append(item);
        return true;
    }
    bool remove(const T &item) {
        if (m_index.erase(item) == 0)
            return false;
        m_items.removeAll(item);
        return true;
    }
    bool contains(const T &item) const { return m_index.count(item) != 0; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<T> &values() const { return m_items; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b) {
        return a.size() == b.size() &&
               std::all_of(a.begin(), a.end(), [&](const T &i) { return b.contains(i); });
    }

private:
    QList<T> m_items;
    std::unordered_set<T, detail::OrderedKeyHash<T>> m_index;
};

} // namespace tw
