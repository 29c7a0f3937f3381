#pragma once

// What the navigation rows hold of a page's view: a function that builds the
// view under a parent. The data model only knows it by its handle
// (PageBuilderHandle, compared by identity); this is the class behind it.

#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace tw {

class PageBuilder {
public:
    using Function = std::function<QWidget *(QWidget *parent)>;

    PageBuilder() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<QWidget *, F, QWidget *> &&
                                                !std::is_same_v<std::decay_t<F>, PageBuilder>>>
    PageBuilder(F &&build)
        : m_build(std::forward<F>(build)) {}

    explicit operator bool() const { return bool(m_build); }
    // The view, or null when no builder is set.
    QWidget *operator()(QWidget *parent) const { return m_build ? m_build(parent) : nullptr; }

private:
    Function m_build;
};

} // namespace tw
