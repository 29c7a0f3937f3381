#pragma once

// What a derived state's computation reads its sources through:
//
//     s.watch(source)             the whole value; any change recomputes
//     s.select(source, projector) one value computed from the source; only a
//                                 projected value that differs recomputes
//     s.read(source)              the value now, without depending on it
//
// The sources of a computation are those it watched or selected this time,
// so a computation may depend on different sources as its inputs change.

#include "reactive/dependencies.h"
#include "reactive/equality.h"
#include "reactive/readable.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace tw::reactive {

namespace detail {

template <class T, class P> class Projection final : public ProjectionBase {
public:
    Projection(Readable<T> &source, std::function<P(const T &)> projector, P seen)
        : m_source(source)
        , m_projector(std::move(projector))
        , m_seen(std::move(seen)) {}

    bool unchanged() override { return valueEquals(m_projector(m_source.get()), m_seen); }

private:
    Readable<T> &m_source; // kept alive by the dependency entry
    std::function<P(const T &)> m_projector;
    P m_seen;
};

} // namespace detail

class Scope {
public:
    explicit Scope(Dependencies &dependencies)
        : m_dependencies(dependencies) {}
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    template <class T> const T &watch(Readable<T> &source) {
        const T &value = source.get();
        m_dependencies.add(source.shared_from_this(), nullptr);
        return value;
    }
    template <class N> decltype(auto) watch(const std::shared_ptr<N> &source) {
        return watch(static_cast<Readable<typename N::ValueType> &>(*source));
    }

    template <class T, class Fn> auto select(Readable<T> &source, Fn &&projector) {
        using P = std::decay_t<std::invoke_result_t<Fn &, const T &>>;
        std::function<P(const T &)> projection(std::forward<Fn>(projector));
        P value = projection(source.get());
        m_dependencies.add(source.shared_from_this(),
                           std::make_unique<detail::Projection<T, P>>(source, projection, value));
        return value;
    }
    template <class N, class Fn> auto select(const std::shared_ptr<N> &source, Fn &&projector) {
        return select(static_cast<Readable<typename N::ValueType> &>(*source),
                      std::forward<Fn>(projector));
    }

    template <class T> const T &read(Readable<T> &source) { return source.get(); }
    template <class N> decltype(auto) read(const std::shared_ptr<N> &source) {
        return read(static_cast<Readable<typename N::ValueType> &>(*source));
    }

private:
    Dependencies &m_dependencies;
};

} // namespace tw::reactive
