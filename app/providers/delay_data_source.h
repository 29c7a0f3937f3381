#pragma once

// The delay results, as 30 % of the measured milliseconds.
//
// Results live in an index hashed by test URL and proxy name: recording one
// copies no map and tells only the states watching that entry (entry()) and
// the listeners of the whole map. AppState::delayMap is the written-back
// form, rebuilt from the index when the whole map or AppState is next read;
// listeners of the whole map should therefore take queued delivery when
// results arrive at a high rate. A view of many entries (a group page of
// thousands of cards) watches revision() instead of one state per entry,
// asks changesSince() which entries moved since it last looked, and reads the
// values it shows with value().

#include "models/app_state.h"
#include "reactive/family.h"
#include "reactive/record_state.h"
#include "reactive/state.h"

#include <QHash>
#include <QList>

#include <cstdint>

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tw {

struct Delay;

class DelayDataSource : public reactive::Readable<DelayMap> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Entry = reactive::Readable<std::optional<int>>;

    static std::shared_ptr<DelayDataSource>
    create(std::shared_ptr<reactive::RecordState<AppState>> record);
    DelayDataSource(Key, std::shared_ptr<reactive::RecordState<AppState>> record);

    // What is stored for a measurement: 30 % of it, rounded half away from
    // zero, but never 0 (the "testing" mark) for a real answer of 1 ms or
    // more; none, 0 and negative values as they are.
    static std::optional<int> storedDelay(std::optional<int> measured);

    // Records one result; an equal stored value changes nothing.
    void setDelay(const Delay &delay);
    // Records results in order, told as one change.
    void setDelays(const QList<Delay> &delays);
    // Replaces every result.
    bool set(DelayMap next);

    using UrlValues = QHash<QString, std::optional<int>>;

    // The stored value, none when there is none.
    std::optional<int> value(const QString &testUrl, const QString &proxyName) const;
    // Every stored value under one test URL by proxy name, null when there is
    // none; valid until the next change. A page of thousands of proxies looks
    // the URL up once.
    const UrlValues *valuesFor(const QString &testUrl) const;
    // The state of one entry, shared while held.
    std::shared_ptr<Entry> entry(const QString &testUrl, const QString &proxyName);
    // Moves on with every recorded change: a cheap thing to watch for "some
    // results changed" (the whole map is rebuilt when it is read).
    reactive::Readable<std::uint64_t> &revision() { return *m_revision; }

    struct Change {
        std::uint64_t revision = 0;
        QString testUrl;
        QString proxyName;
    };
    struct Changes {
        // False when they are no longer known (the whole map was replaced
        // since, or more results came than are kept): the caller reads every
        // value again.
        bool known = false;
        std::span<const Change> entries;
    };
    // The entries recorded after `revision` (a value revision() had), oldest
    // first and possibly more than once. Valid until the next change.
    Changes changesSince(std::uint64_t revision) const;

protected:
    const DelayMap &peek() override;

private:
    struct UrlDelays {
        QList<QString> order;
        UrlValues values;
    };
    using EntryKey = std::pair<QString, QString>;

    // Writes one result into the index and its entry's state; true when the
    // stored value changed. The caller tells the change.
    bool store(const Delay &delay);
    void remember(std::uint64_t revision, const Delay &delay);
    void rebuildIndex(const DelayMap &map);
    void writeBack(AppState &state);

    std::shared_ptr<reactive::RecordState<AppState>> m_record;
    QList<QString> m_urlOrder;
    QHash<QString, UrlDelays> m_byUrl;
    bool m_writtenBack = true;
    std::shared_ptr<reactive::State<std::uint64_t>> m_revision;
    // The latest changes, for the views that read a few entries of many; a
    // view that looks once a turn needs only that turn's.
    std::vector<Change> m_changes;
    // Every change after this revision is in m_changes.
    std::uint64_t m_changesKnownAfter = 0;
    reactive::Family<EntryKey, reactive::State<std::optional<int>>> m_entries;
};

} // namespace tw
