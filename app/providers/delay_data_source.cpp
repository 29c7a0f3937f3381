/*
 * Keeps delay results in a hash index and brings the ordered map in the record up to date only
 * when it is read. A new result goes through store() into the index and its entry state, then into
 * a short change log, and finally one revision step tells the views. A full replacement goes the
 * other way, from the map to the index, and empties the log. m_writtenBack says whether the
 * record's map matches the index.
 */
#include "providers/delay_data_source.h"

#include "models/clash_runtime.h"

#include <algorithm>

namespace tw {

namespace {

// Changes kept for changesSince(): more than a turn of a group test brings.
// Past it the older half goes, and a view that has not looked since reads
// everything again.
constexpr std::size_t kKeptChanges = 1024;

} // namespace

std::shared_ptr<DelayDataSource>
DelayDataSource::create(std::shared_ptr<reactive::RecordState<AppState>> record) {
    auto source = std::make_shared<DelayDataSource>(Key{}, record);
    // The hook holds a weak pointer because this object owns the record; a shared one would form a
    // cycle that keeps both alive.
    std::weak_ptr<DelayDataSource> weak = source;
    record->setReadHook([weak](AppState &state) {
        if (const auto alive = weak.lock())
            alive->writeBack(state);
    });
    // Values in the record are already scaled, so they are indexed as they are.
    source->rebuildIndex(record->raw().delayMap);
    return source;
}

DelayDataSource::DelayDataSource(Key, std::shared_ptr<reactive::RecordState<AppState>> record)
    : Readable(record->context())
    , m_record(std::move(record))
    , m_revision(reactive::State<std::uint64_t>::create(context()))
    , m_entries([this](const EntryKey &key) {
        // A state created late starts from the index, so it needs no earlier notification.
        return reactive::State<std::optional<int>>::create(context(), value(key.first, key.second));
    }) {}

std::optional<int> DelayDataSource::storedDelay(std::optional<int> measured) {
    if (!measured || *measured < 1)
        return measured;
    // Adding 5 before the division rounds: 100 gives 305 / 10 = 30, 15 gives 50 / 10 = 5, and 1
    // gives 0, which the next line raises to 1. The 64-bit type keeps the multiplication from
    // overflowing.
    const std::int64_t scaled = (std::int64_t(*measured) * 3 + 5) / 10;
    return int(std::max<std::int64_t>(scaled, 1));
}

std::optional<int> DelayDataSource::value(const QString &testUrl, const QString &proxyName) const {
    const auto url = m_byUrl.constFind(testUrl);
    if (url == m_byUrl.constEnd())
        return std::nullopt;
    return url->values.value(proxyName, std::nullopt);
}

const DelayDataSource::UrlValues *DelayDataSource::valuesFor(const QString &testUrl) const {
    const auto url = m_byUrl.constFind(testUrl);
    return url == m_byUrl.constEnd() ? nullptr : &url->values;
}

bool DelayDataSource::store(const Delay &delay) {
    const std::optional<int> stored = storedDelay(delay.value);
    // The comparison uses scaled values, so 100 ms followed by 101 ms is no change (both 30). An
    // empty result for an unknown proxy equals the missing value and adds no entry.
    if (value(delay.url, delay.name) == stored)
        return false;
    auto url = m_byUrl.find(delay.url);
    if (url == m_byUrl.end()) {
        m_urlOrder.append(delay.url);
        url = m_byUrl.insert(delay.url, UrlDelays{});
    }
    // Must be tested before the insert below; otherwise a new name would never reach the order
    // list that writeBack() follows.
    if (!url->values.contains(delay.name))
        url->order.append(delay.name);
    url->values.insert(delay.name, stored);
    if (const auto entry = m_entries.find({delay.url, delay.name}))
        entry->set(stored);
    return true;
}

void DelayDataSource::setDelay(const Delay &delay) {
    setDelays({delay});
}

void DelayDataSource::setDelays(const QList<Delay> &delays) {
    TW_ASSERT_UI_THREAD();
    reactive::Batch batch(*context());
    // The number the revision will have once this batch is told; the logged changes must carry it
    // for changesSince() to match them.
    const std::uint64_t next = m_revision->get() + 1;
    bool changed = false;
    for (const Delay &delay : delays) {
        if (store(delay)) {
            remember(next, delay);
            changed = true;
        }
    }
    if (!changed)
        return;
    // The whole map, the record and the revision change once for all.
    m_writtenBack = false;
    // The flag is cleared first, so that a read caused by this call rebuilds the map instead of
    // returning the old one.
    valueChanged();
    m_record->touch();
    m_revision->set(m_revision->get() + 1);
}

// Takes the values as already scaled, without storedDelay(). Returns false when the map is equal
// to the present one.
bool DelayDataSource::set(DelayMap next) {
    TW_ASSERT_UI_THREAD();
    if (peek() == next)
        return false;
    reactive::Batch batch(*context());
    rebuildIndex(next);
    m_record->rawForWrite().delayMap = std::move(next);
    m_writtenBack = true;
    valueChanged();
    m_record->touch();
    m_revision->set(m_revision->get() + 1);
    // The log cannot describe a replacement. Askers with an older revision get an unknown answer,
    // while those at the new one get a known, empty list.
    m_changes.clear();
    m_changesKnownAfter = m_revision->get();
    // Entries missing from the new map become empty here.
    m_entries.forEach([this](const EntryKey &key, reactive::State<std::optional<int>> &entry) {
        entry.set(value(key.first, key.second));
    });
    return true;
}

void DelayDataSource::remember(std::uint64_t revision, const Delay &delay) {
    if (m_changes.size() >= kKeptChanges) {
        const auto kept = m_changes.begin() + std::ptrdiff_t(kKeptChanges / 2);
        // When the log is full the older 512 changes go, and the last dropped revision becomes the
        // limit. If the cut splits a batch of revision 7, a view at 6 must read everything, while
        // a view at 7 loses nothing.
        m_changesKnownAfter = std::prev(kept)->revision;
        m_changes.erase(m_changes.begin(), kept);
    }
    m_changes.push_back({revision, delay.url, delay.name});
}

DelayDataSource::Changes DelayDataSource::changesSince(std::uint64_t revision) const {
    if (revision < m_changesKnownAfter)
        return {};
    // The search relies on the log being in ascending revision order. With revisions 3, 3, 4 and a
    // question about 3, only the last is returned.
    const auto first =
        std::upper_bound(m_changes.begin(), m_changes.end(), revision,
                         [](std::uint64_t after, const Change &c) { return after < c.revision; });
    return {true, std::span<const Change>(first, m_changes.end())};
}

void DelayDataSource::rebuildIndex(const DelayMap &map) {
    m_urlOrder.clear();
    m_byUrl.clear();
    for (const auto &[url, proxies] : map) {
        UrlDelays &delays = m_byUrl[url];
        m_urlOrder.append(url);
        for (const auto &[name, delay] : proxies) {
            delays.order.append(name);
            delays.values.insert(name, delay);
        }
    }
}

std::shared_ptr<DelayDataSource::Entry> DelayDataSource::entry(const QString &testUrl,
                                                               const QString &proxyName) {
    return m_entries({testUrl, proxyName});
}

const DelayMap &DelayDataSource::peek() {
    // No touch() here: bringing the map up to date is not a new change, and setDelays() has
    // already told the listeners.
    writeBack(m_record->rawForWrite());
    return m_record->raw().delayMap;
}

void DelayDataSource::writeBack(AppState &state) {
    if (m_writtenBack)
        return;
    DelayMap map;
    // Walks the order lists, not the hashes, whose iteration order is arbitrary, so the map keeps
    // the order in which URLs and names were first stored.
    for (const QString &url : std::as_const(m_urlOrder)) {
        const UrlDelays &delays = m_byUrl[url];
        OrderedMap<QString, std::optional<int>> inner;
        for (const QString &name : delays.order)
            inner.insert(name, delays.values.value(name));
        map.insert(url, inner);
    }
    state.delayMap = std::move(map);
    m_writtenBack = true;
}

} // namespace tw
