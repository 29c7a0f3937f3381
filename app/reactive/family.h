#pragma once

// States keyed by their parameters. Asking twice with equal parameters gives
// the same member while anyone holds it; the member goes with its last holder
// and is made afresh on the next request.
//
//     Family<QString, Computed<int>> lengthOf([=](const QString &name) {
//         return Computed<int>::create(context, [=](Scope &s) { ... });
//     });
//     std::shared_ptr<Computed<int>> member = lengthOf(QStringLiteral("a"));
//
// A Family is a cheap handle: copies share the members.

#include <QHashFunctions>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tw::reactive {

template <class K> struct KeyHash {
    std::size_t operator()(const K &key) const {
        if constexpr (std::is_enum_v<K>) {
            return std::hash<std::underlying_type_t<K>>{}(std::underlying_type_t<K>(key));
        } else {
            using ::qHash;
            return qHash(key);
        }
    }
};

template <class V> struct KeyHash<std::optional<V>> {
    std::size_t operator()(const std::optional<V> &key) const {
        return key ? KeyHash<V>{}(*key) ^ 0x9e3779b97f4a7c15ull : 0;
    }
};

template <class K, class N> class Family {
public:
    using Make = std::function<std::shared_ptr<N>(const K &)>;

    explicit Family(Make make)
        : m_core(std::make_shared<Core>()) {
        m_core->make = std::move(make);
    }

    // The member for `key`, made when nobody holds one.
    std::shared_ptr<N> operator()(const K &key) const {
        const auto it = m_core->members.find(key);
        if (it != m_core->members.end())
            if (auto live = it->second.lock())
                return live;
        std::shared_ptr<N> member = m_core->make(key);
        std::weak_ptr<Core> core = m_core;
        member->setReleaseHook([core, key] {
            const auto alive = core.lock();
            if (!alive)
                return;
            const auto found = alive->members.find(key);
            if (found != alive->members.end() && found->second.expired())
                alive->members.erase(found);
        });
        m_core->members.insert_or_assign(key, member);
        return member;
    }

    // The member for `key` when someone holds it.
    std::shared_ptr<N> find(const K &key) const {
        const auto it = m_core->members.find(key);
        return it == m_core->members.end() ? nullptr : it->second.lock();
    }

    std::size_t size() const { return m_core->members.size(); }

    // Calls fn(key, member) for every held member; members may go meanwhile.
    template <class Fn> void forEach(Fn &&fn) const {
        std::vector<std::pair<K, std::shared_ptr<N>>> live;
        live.reserve(m_core->members.size());
        for (const auto &[key, weak] : m_core->members)
            if (auto member = weak.lock())
                live.emplace_back(key, std::move(member));
        for (const auto &[key, member] : live)
            fn(key, *member);
    }

private:
    struct Core {
        Make make;
        std::unordered_map<K, std::weak_ptr<N>, KeyHash<K>> members;
    };
    std::shared_ptr<Core> m_core;
};

} // namespace tw::reactive
