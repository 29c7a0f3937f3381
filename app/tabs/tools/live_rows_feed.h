#pragma once

// Keeps a live list's rows in step with a bounded store list, which only
// grows at its newest end and drops its oldest items (FixedList). A take
// looks only at the items added since the last one: those that pass the
// page's filter have their heights measured, a slice of rows per turn of the
// event loop so that a flood never holds the UI thread for long, and then go
// above the shown rows in one insertion, while the rows whose items have left
// the store go in one removal. The view so lays its rows out once per take
// from known heights. A change of the filter rebuilds the rows from the whole
// list.

#include "tabs/tools/live_list_model.h"

#include <QList>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace tw {

template <class T, class Key> class LiveRowsFeed {
public:
    // The page's filter.
    using Shows = std::function<bool(const T &)>;
    // Makes sure the row's height is known; true when that laid text out.
    using Measure = std::function<bool(const T &)>;

    // At most `rowsPerSlice` rows are laid out per turn; a take of no more
    // than that many new rows shows them at once. `changed` runs after the
    // rows changed.
    LiveRowsFeed(LiveListModel<T, Key> *model, int rowsPerSlice, Shows shows, Measure measure,
                 std::function<void()> changed)
        : m_model(model)
        , m_rowsPerSlice(std::max(1, rowsPerSlice))
        , m_shows(std::move(shows))
        , m_measure(std::move(measure))
        , m_changed(std::move(changed)) {
        m_nextSlice.setSingleShot(true);
        m_nextSlice.setInterval(0);
        QObject::connect(&m_nextSlice, &QTimer::timeout, m_model, [this] { measureAndShow(); });
    }
    LiveRowsFeed(const LiveRowsFeed &) = delete;
    LiveRowsFeed &operator=(const LiveRowsFeed &) = delete;

    // The store's items (oldest first) once `added` items were added to them
    // in all (FixedList::added).
    void take(const QList<T> &items, std::uint64_t added) {
        const auto fresh = qsizetype(std::min<std::uint64_t>(added - m_added, items.size()));
        follow(items, added);
        for (qsizetype i = items.size() - fresh; i < items.size(); ++i)
            m_fresh.push_back({m_first + std::uint64_t(i), items[i]});
        while (!m_fresh.empty() && m_fresh.front().sequence < m_first)
            m_fresh.pop_front();
        std::erase_if(m_ready, [this](const Pending &p) { return p.sequence < m_first; });
        measureAndShow();
    }

    // Every row again from the items (taken as for take()), through the
    // filter as it is now.
    void rebuild(const QList<T> &items, std::uint64_t added) {
        follow(items, added);
        refilter(items);
    }

    // Every row again from the items of the last take or rebuild, through the
    // filter as it is now.
    void refilter(const QList<T> &items) {
        m_nextSlice.stop();
        m_fresh.clear();
        m_ready.clear();
        QList<T> rows;
        m_shown.clear();
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (!m_shows(items[i]))
                continue;
            rows.append(items[i]);
            m_shown.push_back(m_first + std::uint64_t(i));
        }
        m_model->apply(rows);
        m_changed();
    }

    // New items still waiting for the filter or their heights, and new rows
    // waiting for the others.
    qsizetype pendingCount() const { return qsizetype(m_fresh.size() + m_ready.size()); }

private:
    struct Pending {
        std::uint64_t sequence; // the item's place among all ever added
        T item;
    };

    void follow(const QList<T> &items, std::uint64_t added) {
        m_added = added;
        m_first = added - std::min<std::uint64_t>(added, items.size());
    }

    // Newest first, so items that leave the store before they are shown are
    // the ones left unmeasured. The filter, much cheaper than a layout, has a
    // larger share of each slice.
    void measureAndShow() {
        int laidOut = 0;
        int filtered = 0;
        while (!m_fresh.empty()) {
            if (laidOut == m_rowsPerSlice || filtered == kFilteredPerRow * m_rowsPerSlice) {
                m_nextSlice.start();
                return;
            }
            Pending next = std::move(m_fresh.back());
            m_fresh.pop_back();
            ++filtered;
            if (!m_shows(next.item))
                continue;
            if (m_measure(next.item))
                ++laidOut;
            m_ready.push_back(std::move(next));
        }
        show();
    }

    void show() {
        qsizetype gone = 0;
        while (gone < qsizetype(m_shown.size()) && m_shown[m_shown.size() - 1 - gone] < m_first)
            ++gone;
        if (gone == 0 && m_ready.empty())
            return;
        m_model->removeOldest(gone);
        m_shown.erase(m_shown.end() - gone, m_shown.end());
        // Newest first; items measured in turns of different takes come mixed.
        std::sort(m_ready.begin(), m_ready.end(),
                  [](const Pending &a, const Pending &b) { return a.sequence > b.sequence; });
        QList<T> rows;
        rows.reserve(qsizetype(m_ready.size()));
        for (Pending &ready : m_ready)
            rows.append(std::move(ready.item));
        for (auto it = m_ready.rbegin(); it != m_ready.rend(); ++it)
            m_shown.push_front(it->sequence);
        m_ready.clear();
        m_model->prependNewest(rows);
        m_changed();
    }

    static constexpr int kFilteredPerRow = 16;

    LiveListModel<T, Key> *m_model;
    int m_rowsPerSlice;
    Shows m_shows;
    Measure m_measure;
    std::function<void()> m_changed;
    QTimer m_nextSlice;
    std::uint64_t m_added = 0;
    std::uint64_t m_first = 0;         // the sequence of the store's oldest item
    std::deque<Pending> m_fresh;       // not yet through the filter, oldest first
    std::vector<Pending> m_ready;      // shown by the filter and measured
    std::deque<std::uint64_t> m_shown; // the shown rows' sequences, newest first
};

} // namespace tw
