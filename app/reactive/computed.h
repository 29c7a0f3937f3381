#pragma once

// A derived state: a value computed from other states through a Scope.
//
//     auto total = Computed<int>::create(context, [a, b](Scope &s) {
//         return s.watch(*a) + s.select(*b, [](const Pair &p) { return p.first; });
//     });
//
// It is computed when first read and afterwards only when a source it
// depends on really changed (projections compared by value), checked at the
// next read or, when it has listeners, at the end of the batch. A result
// equal to the previous one tells nobody. The computation must not change
// states; a failing one is logged and the previous value stays.

#include "reactive/dependencies.h"
#include "reactive/readable.h"
#include "reactive/scope.h"

#include <functional>
#include <memory>
#include <optional>

namespace tw::reactive {

template <class T> class Computed : public Readable<T> {
public:
    using Compute = std::function<T(Scope &)>;

    Computed(std::shared_ptr<Context> context, Compute compute)
        : Readable<T>(std::move(context))
        , m_compute(std::move(compute))
        , m_dependencies(*this) {}

    static std::shared_ptr<Computed> create(std::shared_ptr<Context> context, Compute compute) {
        return std::make_shared<Computed>(std::move(context), std::move(compute));
    }

    void refresh() override {
        if (m_value && !this->isStale())
            return;
        if (m_computing) {
            detail::reportFailure("computation", "a state depends on itself");
            Q_ASSERT_X(false, "Computed::refresh", "a state depends on itself");
            if (!m_value)
                m_value.emplace();
            return;
        }
        const bool needed = !m_value || m_dependencies.refreshAndCheckChanged();
        if (needed)
            recompute();
        this->clearStale();
    }

    // How often the value was computed (tests and benchmarks).
    int computeCount() const { return m_computeCount; }
    std::size_t sourceCount() const { return m_dependencies.size(); }

protected:
    const T &peek() override { return *m_value; }

private:
    void recompute() {
        auto previousSources = m_dependencies.take(); // keeps them alive meanwhile
        std::optional<T> next;
        m_computing = true;
        try {
            Scope scope(m_dependencies);
            next.emplace(m_compute(scope));
        } catch (const std::exception &e) {
            detail::reportFailure("computation", e.what());
        } catch (...) {
            detail::reportFailure("computation", "an unknown exception");
        }
        m_computing = false;
        ++m_computeCount;
        if (!next) {
            m_dependencies.restore(std::move(previousSources));
            if (!m_value)
                m_value.emplace();
            return;
        }
        m_dependencies.release(previousSources);
        if (!m_value || !valueEquals(*m_value, *next)) {
            m_value = std::move(next);
            this->valueRecomputed();
        }
    }

    Compute m_compute;
    Dependencies m_dependencies;
    std::optional<T> m_value;
    bool m_computing = false;
    int m_computeCount = 0;
};

} // namespace tw::reactive
