#include "tabs/proxies/proxy_group_model.h"

#include "providers/app_store.h"
#include "providers/delay_data_source.h"
#include "providers/state_families.h"
#include "tabs/proxies/proxy_card_look.h"

#include <utility>

namespace tw {

namespace {

bool isGroupTypeName(const QString &type) {
    return enumFromName<GroupType>(type).has_value();
}

} // namespace

// A member that is a group watches its own delay and description; a proxy
// is read by refreshDelays().
struct ProxyGroupModel::MemberGroupWatch {
    StateFamilies::Member<std::optional<int>> delayMember;
    reactive::Subscription delayWatch;
    StateFamilies::Member<QString> descMember;
    reactive::Subscription descWatch;
};

struct ProxyGroupModel::GroupWatch {
    StateFamilies::Member<std::optional<QString>> selected;
    StateFamilies::Member<std::optional<QString>> pinned;
    reactive::Subscription selectedWatch;
    reactive::Subscription pinnedWatch;
    // The test URL the proxies' delays are read under, and any new result.
    StateFamilies::Member<QString> url;
    reactive::Subscription urlWatch;
    reactive::Subscription delaysWatch;
};

ProxyGroupModel::ProxyGroupModel(AppStore &store, QString groupName, QObject *parent)
    : QAbstractListModel(parent)
    , m_families(store.families())
    , m_delays(store.delayDataSource())
    , m_groupName(std::move(groupName))
    , m_groupWatch(std::make_unique<GroupWatch>()) {
    m_groupWatch->selected = m_families.getSelectedProxyName(m_groupName);
    m_groupWatch->pinned = m_families.getProxyName(m_groupName);
    m_selected = m_groupWatch->selected->get();
    m_pinned = m_groupWatch->pinned->get();
    m_groupWatch->selectedWatch = m_groupWatch->selected->subscribe(
        [this](const std::optional<QString> &next) { setMarked(m_selected, next, SelectedRole); });
    m_groupWatch->pinnedWatch = m_groupWatch->pinned->subscribe(
        [this](const std::optional<QString> &next) { setMarked(m_pinned, next, PinnedRole); });
    // Results arrive in bursts (a group test): one look per turn of the
    // event loop is enough for a repaint.
    m_groupWatch->delaysWatch = m_delays.revision().subscribe(
        [this](const std::uint64_t &) { refreshDelays(Refresh::changed); },
        {.delivery = reactive::Delivery::queued});
}

ProxyGroupModel::~ProxyGroupModel() = default;

void ProxyGroupModel::setProxies(const QList<Proxy> &proxies, GroupType groupType,
                                 ProxyCardType cardType, const std::optional<QString> &testUrl) {
    // The same members in the same order (a group test's re-sort that moved
    // nothing, with sorting off): the rows stay and only their delays are
    // read again, instead of building thousands of rows and laying them out.
    if (!m_rows.empty() && groupType == m_groupType && cardType == m_cardType &&
        testUrl == m_testUrl && proxies == m_proxies) {
        refreshDelays(Refresh::everything);
        return;
    }
    beginResetModel();
    m_memberWatches.clear();
    m_rows.clear();
    m_proxies = proxies;
    m_groupType = groupType;
    m_cardType = cardType;
    m_testUrl = testUrl;
    m_rowByName.clear();
    m_rowByName.reserve(m_proxies.size());
    for (int row = 0; row < m_proxies.size(); ++row)
        m_rowByName.insert(m_proxies.at(row).name, row);
    watchRows();
    endResetModel();
}

void ProxyGroupModel::watchRows() {
    const bool wasUnderTest = m_underTest > 0;
    m_underTest = 0;
    m_groupWatch->url = m_families.getRealTestUrl(m_testUrl);
    m_groupWatch->urlWatch = m_groupWatch->url->subscribe(
        [this](const QString &) { refreshDelays(Refresh::everything); },
        {.delivery = reactive::Delivery::queued});
    const QString url = m_groupWatch->url->get();
    const DelayDataSource::UrlValues *delays = m_delays.valuesFor(url);
    m_seenRevision = m_delays.revision().get();
    m_rows.resize(std::size_t(m_proxies.size()));
    // Members mostly share a handful of types: each type is parsed once.
    QString lastType;
    bool lastIsGroup = false;
    for (int row = 0; row < m_proxies.size(); ++row) {
        const Proxy &proxy = m_proxies.at(row);
        Row &entry = m_rows[std::size_t(row)];
        entry.description = proxy.type;
        if (row == 0 || proxy.type != lastType) {
            lastType = proxy.type;
            lastIsGroup = isGroupTypeName(proxy.type);
        }
        entry.group = lastIsGroup;
        if (entry.group) {
            auto watch = std::make_unique<MemberGroupWatch>();
            watch->delayMember = m_families.getDelay(proxy.name, m_testUrl);
            entry.delay = watch->delayMember->get();
            watch->delayWatch = watch->delayMember->subscribe(
                [this, row](const std::optional<int> &next) { setDelay(row, next); },
                {.delivery = reactive::Delivery::queued});
            watch->descMember = m_families.getProxyDesc(proxy);
            entry.description = watch->descMember->get();
            watch->descWatch = watch->descMember->subscribe([this, row](const QString &next) {
                m_rows[std::size_t(row)].description = next;
                const QModelIndex cell = index(row);
                emit dataChanged(cell, cell, {DescriptionRole});
            });
            m_memberWatches.push_back(std::move(watch));
        } else if (delays) {
            entry.delay = delays->value(proxy.name, std::nullopt);
        }
        if (entry.delay == 0)
            ++m_underTest;
    }
    if (wasUnderTest != (m_underTest > 0))
        emit underTestChanged(m_underTest > 0);
}

void ProxyGroupModel::countUnderTest(const std::optional<int> &before,
                                     const std::optional<int> &after) {
    m_underTest += (after == 0 ? 1 : 0) - (before == 0 ? 1 : 0);
}

void ProxyGroupModel::setDelay(int row, const std::optional<int> &delay) {
    Row &entry = m_rows[std::size_t(row)];
    if (entry.delay == delay)
        return;
    const bool wasAny = m_underTest > 0;
    countUnderTest(entry.delay, delay);
    entry.delay = delay;
    const QModelIndex cell = index(row);
    emit dataChanged(cell, cell, {DelayRole, Qt::AccessibleTextRole});
    if (wasAny != (m_underTest > 0))
        emit underTestChanged(m_underTest > 0);
}

void ProxyGroupModel::refreshDelays(Refresh scope) {
    if (m_rows.empty() || !m_groupWatch->url)
        return;
    const std::uint64_t seen = std::exchange(m_seenRevision, m_delays.revision().get());
    // The URL's results are looked up once, not once a proxy.
    const QString &url = m_groupWatch->url->get();
    const DelayDataSource::UrlValues *delays = m_delays.valuesFor(url);
    const bool wasAny = m_underTest > 0;
    int first = -1;
    int last = -1;
    auto readRow = [&](int row) {
        Row &entry = m_rows[std::size_t(row)];
        if (entry.group)
            return;
        const std::optional<int> delay =
            delays ? delays->value(m_proxies.at(row).name, std::nullopt) : std::nullopt;
        if (delay == entry.delay)
            return;
        countUnderTest(entry.delay, delay);
        entry.delay = delay;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    };
    // A burst of results touches a few of thousands of cards: only their rows
    // are read, unless the store no longer knows what changed.
    const DelayDataSource::Changes changes =
        scope == Refresh::changed ? m_delays.changesSince(seen) : DelayDataSource::Changes{};
    // A name listed twice has one row in m_rowByName: such a group is read whole.
    const bool eachNameOnce = m_rowByName.size() == m_proxies.size();
    if (changes.known && eachNameOnce && changes.entries.size() < m_rows.size()) {
        for (const DelayDataSource::Change &change : changes.entries) {
            if (change.testUrl != url)
                continue;
            if (const int row = rowOf(change.proxyName); row >= 0)
                readRow(row);
        }
    } else {
        for (int row = 0; row < int(m_rows.size()); ++row)
            readRow(row);
    }
    if (first >= 0)
        emit dataChanged(index(first), index(last), {DelayRole, Qt::AccessibleTextRole});
    if (wasAny != (m_underTest > 0))
        emit underTestChanged(m_underTest > 0);
}

void ProxyGroupModel::setMarked(std::optional<QString> &mark, const std::optional<QString> &next,
                                int role) {
    if (mark == next)
        return;
    const std::optional<QString> previous = mark;
    mark = next;
    for (const auto &name : {previous, next}) {
        if (!name)
            continue;
        const int row = rowOf(*name);
        if (row < 0)
            continue;
        // The member in use reads as checked (CheckStateRole follows it).
        if (role == SelectedRole)
            emit dataChanged(index(row), index(row), {role, Qt::CheckStateRole});
        else
            emit dataChanged(index(row), index(row), {role});
    }
}

std::optional<int> ProxyGroupModel::delayAt(int row) const {
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return std::nullopt;
    return m_rows[std::size_t(row)].delay;
}

int ProxyGroupModel::rowOf(const QString &name) const {
    return m_rowByName.value(name, -1);
}

int ProxyGroupModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_proxies.size());
}

QVariant ProxyGroupModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_proxies.size())
        return {};
    const int row = index.row();
    const Proxy &proxy = m_proxies.at(row);
    const Row &entry = m_rows[std::size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return proxy.name;
    case TypeRole:
        return proxy.type;
    case DescriptionRole:
        return entry.description;
    case DelayRole:
        return entry.delay ? QVariant(*entry.delay) : QVariant();
    case SelectedRole:
        return m_selected == proxy.name;
    case Qt::CheckStateRole:
        // What a screen reader hears as checked: the member in use. The card
        // paints it; nothing here makes the row a check box to click.
        return m_selected == proxy.name ? QVariant(Qt::Checked) : QVariant();
    case PinnedRole:
        return isComputedSelected(m_groupType) && m_pinned == proxy.name;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return role == Qt::ToolTipRole ? QVariant(proxy.name)
                                       : QVariant(proxyCardAccessibleName(proxy.name, entry.delay));
    default:
        return {};
    }
}

} // namespace tw
