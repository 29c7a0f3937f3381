#pragma once

// Map and set fields of records. They keep insertion order, which is the
// order their JSON is written in, and compare by content whatever the order.

#include <QHashFunctions>
#include <QList>

#include <algorithm>
#include <utility>

namespace tw {

template <class K, class V> class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto &e : entries)
            insert(e.first, e.second);
    }

    // Inserts or replaces; a replaced key keeps its place.
    void insert(const K &key, const V &value) {
        if (auto *v = find(key))
            *v = value;
        else
            m_entries.append({key, value});
    }
    // Appends a key the caller knows is not in the map yet, without the
    // search insert() makes (for building large maps).
    void appendNew(const K &key, const V &value) { m_entries.append({key, value}); }
    bool remove(const K &key) {
        const auto n = m_entries.removeIf([&](const Entry &e) { return e.first == key; });
        return n > 0;
    }
    bool contains(const K &key) const { return find(key) != nullptr; }
    V value(const K &key, const V &fallback = V()) const {
        const V *v = find(key);
        return v ? *v : fallback;
    }
    const V *find(const K &key) const {
        for (const auto &e : m_entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    V *find(const K &key) {
        for (auto &e : m_entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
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
    void clear() { m_entries.clear(); }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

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
    QList<Entry> m_entries;
};

template <class T> class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items) {
        for (const auto &i : items)
            insert(i);
    }
    bool insert(const T &item) {
        if (contains(item))
            return false;
        m_items.append(item);
        return true;
    }
    bool remove(const T &item) { return m_items.removeAll(item) > 0; }
    bool contains(const T &item) const { return m_items.contains(item); }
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
};

} // namespace tw
