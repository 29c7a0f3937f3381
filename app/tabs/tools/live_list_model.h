#pragma once

// The rows of a live list (connections, requests, log lines), newest first.
// apply() turns the shown rows into the next list by differences, never by a
// reset, so the view keeps its scroll position, focus and selection: rows
// gone are removed, new rows inserted where they belong (as a rule at the
// newest end), rows whose record changed are signalled, and a row found
// elsewhere is moved. Rows are matched by a key (a connection's id, a log
// line's identity); equal keys are told apart by their occurrence. A change
// of what a row does not show is kept without a signal.
// A list that only grows at its newest end and loses its oldest rows is
// better kept with prependNewest() and removeOldest(): one insertion and one
// removal, however many rows come and go.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <utility>

namespace tw {

template <class T, class Key> class LiveListModel : public QAbstractListModel {
public:
    // A row's key, taken where it stands in the record (a function, so that a
    // key made on the fly, which would not outlive the call, does not
    // compile): compared twice a row at every update of thousands.
    using KeyOf = const Key &(*)(const T &);

    explicit LiveListModel(KeyOf keyOf, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , m_keyOf(std::move(keyOf)) {}

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const QList<T> &rows() const { return m_rows; }
    const T &at(int row) const { return m_rows.at(row); }

    // `next` newest first.
    void apply(const QList<T> &next) {
        if (applyInPlace(next))
            return;
        using Slot = std::pair<Key, int>;
        auto slotsOf = [this](const QList<T> &list) {
            QList<Slot> out;
            out.reserve(list.size());
            QHash<Key, int> seen;
            for (const T &item : list) {
                const Key key = m_keyOf(item);
                out.append({key, seen[key]++});
            }
            return out;
        };
        const QList<Slot> nextSlots = slotsOf(next);
        QHash<Slot, int> wanted;
        wanted.reserve(nextSlots.size());
        for (int i = 0; i < nextSlots.size(); ++i)
            wanted.insert(nextSlots[i], i);
        QList<Slot> shown = slotsOf(m_rows);

        // Removals, in runs from the end so the indexes ahead stay valid.
        for (int end = int(shown.size()) - 1; end >= 0;) {
            if (wanted.contains(shown[end])) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && !wanted.contains(shown[first - 1]))
                --first;
            beginRemoveRows({}, first, end);
            m_rows.remove(first, end - first + 1);
            shown.remove(first, end - first + 1);
            endRemoveRows();
            end = first - 1;
        }

        // Insertions, moves and changes, front to back.
        QHash<Slot, bool> present;
        present.reserve(shown.size());
        for (const Slot &slot : std::as_const(shown))
            present.insert(slot, true);
        int changedFirst = -1;
        int changedLast = -1;
        auto flushChanged = [&] {
            if (changedFirst >= 0)
                emit dataChanged(index(changedFirst), index(changedLast));
            changedFirst = changedLast = -1;
        };
        for (int i = 0; i < next.size(); ++i) {
            if (i < shown.size() && shown[i] == nextSlots[i]) {
                if (!(m_rows[i] == next[i])) {
                    const bool seen = !looksSame(m_rows[i], next[i]);
                    m_rows[i] = next[i];
                    if (!seen)
                        continue;
                    if (changedFirst >= 0 && changedLast == i - 1) {
                        changedLast = i;
                    } else {
                        flushChanged();
                        changedFirst = changedLast = i;
                    }
                }
                continue;
            }
            flushChanged();
            if (!present.contains(nextSlots[i])) {
                int last = i;
                while (last + 1 < next.size() && !present.contains(nextSlots[last + 1]))
                    ++last;
                beginInsertRows({}, i, last);
                for (int k = i; k <= last; ++k) {
                    m_rows.insert(k, next[k]);
                    shown.insert(k, nextSlots[k]);
                }
                endInsertRows();
                i = last;
                continue;
            }
            // Shown further down: bring it here.
            const int from = int(shown.indexOf(nextSlots[i], i + 1));
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            shown.move(from, i);
            endMoveRows();
            if (!(m_rows[i] == next[i])) {
                const bool seen = !looksSame(m_rows[i], next[i]);
                m_rows[i] = next[i];
                if (seen)
                    emit dataChanged(index(i), index(i));
            }
        }
        flushChanged();
    }

    // Rows newer than every shown one, newest first, inserted above them.
    void prependNewest(const QList<T> &newestFirst) {
        if (newestFirst.isEmpty())
            return;
        beginInsertRows({}, 0, int(newestFirst.size()) - 1);
        QList<T> rows;
        rows.reserve(newestFirst.size() + m_rows.size());
        rows.append(newestFirst);
        rows.append(m_rows);
        m_rows = std::move(rows);
        endInsertRows();
    }

    // The `count` oldest rows (at the bottom) removed; at most all of them.
    void removeOldest(qsizetype count) {
        count = std::min(count, m_rows.size());
        if (count <= 0)
            return;
        const qsizetype first = m_rows.size() - count;
        beginRemoveRows({}, int(first), int(m_rows.size()) - 1);
        m_rows.remove(first, count);
        endRemoveRows();
    }

protected:
    // Whether two records of a row look alike on it (the members that differ
    // are not shown): such a change is kept without a signal. A signal has
    // the list lay out every row again, at every update of thousands.
    using LooksSame = std::function<bool(const T &, const T &)>;
    void setLooksSame(LooksSame looksSame) { m_looksSame = std::move(looksSame); }

private:
    bool looksSame(const T &shown, const T &next) const {
        return m_looksSame && m_looksSame(shown, next);
    }

    // The rows shown, in the same order (a live list of which only the records
    // moved on): the runs of changed rows are signalled, nothing is moved.
    // False, changing nothing, when a row came, went or moved.
    bool applyInPlace(const QList<T> &next) {
        const QList<T> &rows = m_rows; // read only: never a copy of shared rows
        if (next.size() != rows.size())
            return false;
        for (int i = 0; i < next.size(); ++i) {
            if (!(m_keyOf(next[i]) == m_keyOf(rows[i])))
                return false;
        }
        QList<std::pair<int, int>> changed;
        for (int i = 0; i < next.size(); ++i) {
            if (rows[i] == next[i] || looksSame(rows[i], next[i]))
                continue;
            if (!changed.isEmpty() && changed.back().second == i - 1)
                changed.back().second = i;
            else
                changed.append({i, i});
        }
        QList<T> replaced = std::exchange(m_rows, next);
        for (const auto &[first, last] : std::as_const(changed))
            emit dataChanged(index(first), index(last));
        letGo(std::move(replaced));
        return true;
    }

    // Rows of which this model was the last holder are freed on a worker
    // when there are many: thousands of records every second would
    // otherwise be freed on the UI thread.
    static void letGo(QList<T> &&rows) {
        if (rows.size() < kRowsFreedOnAWorker || !rows.isDetached())
            return;
        QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows = {}; });
    }

    static constexpr qsizetype kRowsFreedOnAWorker = 1000;

    KeyOf m_keyOf;
    LooksSame m_looksSame;
    QList<T> m_rows;
};

} // namespace tw
