#pragma once

// A map bounded to 1000 entries that forgets its oldest key first. List pages
// cache measured row heights in one, keyed by the row's identity text.
//
// Eviction is constant time per put(): the keys wait in a queue, oldest at the
// head, beside the hash. Used on one thread only; no locking.

#include <QHash>
#include <QList>

#include <deque>
#include <optional>
#include <utility>

namespace tw {

template <class K, class V> class FixedMap {
public:
    static constexpr qsizetype kMaxLength = 1000;

    FixedMap() = default;

    qsizetype maxLength() const { return kMaxLength; }
    qsizetype size() const { return m_map.size(); }
    bool isEmpty() const { return m_map.isEmpty(); }
    bool contains(const K &key) const { return m_map.contains(key); }

    // Stores the value under the key. A new key, when the map is full, first
    // pushes out the oldest key. A key already held only gets its new value:
    // it keeps its place in the eviction order and evicts nothing.
    void put(const K &key, const V &value) {
        const auto it = m_map.find(key);
        if (it != m_map.end()) {
            it.value() = value;
            return;
        }
        if (m_map.size() >= kMaxLength && !m_keys.empty()) {
            m_map.remove(m_keys.front());
            m_keys.pop_front();
        }
        m_keys.push_back(key);
        m_map.insert(key, value);
    }

    // The value under the key, or none.
    std::optional<V> get(const K &key) const {
        const auto it = m_map.constFind(key);
        if (it == m_map.cend())
            return std::nullopt;
        return it.value();
    }

    void clear() {
        m_map.clear();
        m_keys.clear();
    }

    // A snapshot of the entries, oldest key first.
    QList<std::pair<K, V>> map() const {
        QList<std::pair<K, V>> out;
        out.reserve(qsizetype(m_keys.size()));
        for (const K &key : m_keys)
            out.append({key, m_map.value(key)});
        return out;
    }

private:
    QHash<K, V> m_map;
    std::deque<K> m_keys; // the keys of m_map, each once, oldest first
};

} // namespace tw
