#pragma once

// Two list helpers: batch() cuts a list into consecutive chunks (the delay test
// awaits its measurements chunk by chunk), separated() puts a separator between
// neighbouring items (dividers between rows).

#include <QList>

#include <iterator>
#include <ranges>
#include <utility>

namespace tw {

// Consecutive chunks of at most `size` items, in order; the last one may be
// shorter. An empty list gives no chunk. The source is not changed.
template <class T> QList<QList<T>> batch(const QList<T> &items, qsizetype size = 100) {
    QList<QList<T>> chunks;
    if (size <= 0)
        size = 1;
    chunks.reserve((items.size() + size - 1) / size);
    for (qsizetype from = 0; from < items.size(); from += size)
        chunks.append(items.mid(from, size));
    return chunks;
}

// A lazy view: the first item, then for each further item the separator and
// that item. Nothing is computed until it is iterated, and every iteration
// walks the source again. A temporary source is kept inside the view; a named
// one is referred to and must outlive the view and not change while a walk is
// in progress.
template <std::ranges::common_range Source> class SeparatedView {
    using Base = std::views::all_t<Source>;
    using Value = std::ranges::range_value_t<Source>;

public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using reference = const Value &;
        using pointer = const Value *;

        iterator() = default;
        iterator(const SeparatedView *view, std::ranges::iterator_t<const Base> it)
            : m_view(view)
            , m_it(std::move(it)) {}

        reference operator*() const { return m_onSeparator ? m_view->m_separator : *m_it; }
        pointer operator->() const { return &**this; }
        iterator &operator++() {
            if (m_onSeparator) {
                m_onSeparator = false;
            } else {
                ++m_it;
                m_onSeparator = m_it != std::ranges::end(m_view->m_base);
            }
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator &a, const iterator &b) {
            return a.m_it == b.m_it && a.m_onSeparator == b.m_onSeparator;
        }

    private:
        const SeparatedView *m_view = nullptr;
        std::ranges::iterator_t<const Base> m_it{};
        bool m_onSeparator = false;
    };

    SeparatedView(Source &&source, Value separator)
        : m_base(std::views::all(std::forward<Source>(source)))
        , m_separator(std::move(separator)) {}

    iterator begin() const { return iterator(this, std::ranges::begin(m_base)); }
    iterator end() const { return iterator(this, std::ranges::end(m_base)); }

    QList<Value> toList() const {
        QList<Value> out;
        for (const auto &v : *this)
            out.append(v);
        return out;
    }

private:
    Base m_base;
    Value m_separator;
};

template <std::ranges::common_range Source>
SeparatedView<Source> separated(Source &&source, std::ranges::range_value_t<Source> separator) {
    return SeparatedView<Source>(std::forward<Source>(source), std::move(separator));
}

} // namespace tw
