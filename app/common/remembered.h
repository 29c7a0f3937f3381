#pragma once

// A value worked out from a key and kept until the key changes: what a frame
// would otherwise work out again at every paint (a text, a colour, a
// picture). One value, not a cache: a new key replaces the old one.

#include <optional>
#include <utility>

namespace tw {

template <class Key, class Value> class Remembered {
public:
    template <class Make> const Value &get(const Key &key, Make &&make) {
        if (!m_key || !(*m_key == key)) {
            m_value = std::forward<Make>(make)();
            m_key = key;
        }
        return m_value;
    }

private:
    std::optional<Key> m_key;
    Value m_value{};
};

} // namespace tw
