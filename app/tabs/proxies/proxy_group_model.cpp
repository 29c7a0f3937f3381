#include "tabs/proxies/proxy_group_model.h"

#include "providers/state_families.h"
#include "tabs/proxies/proxy_card_look.h"

namespace tw {

namespace {

bool isGroupTypeName(const QString &type) {
    return enumFromName<GroupType>(type).has_value();
}

} // namespace

struct ProxyGroupModel::Row {
    std::optional<int> delay;
    QString description;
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
};

ProxyGroupModel::ProxyGroupModel(const StateFamilies &families, QString groupName, QObject *parent)
    : QAbstractListModel(parent)
    , m_families(families)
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
}

ProxyGroupModel::~ProxyGroupModel() = default;

void ProxyGroupModel::setProxies(const QList<Proxy> &proxies, GroupType groupType,
                                 ProxyCardType cardType, const std::optional<QString> &testUrl) {
    beginResetModel();
    m_rows.clear();
    m_proxies = proxies;
    m_groupType = groupType;
    m_cardType = cardType;
    m_testUrl = testUrl;
    m_rowByName.clear();
    for (int row = 0; row < m_proxies.size(); ++row)
        m_rowByName.insert(m_proxies.at(row).name, row);
    watchRows();
    endResetModel();
}

void ProxyGroupModel::watchRows() {
    const bool wasUnderTest = m_underTest > 0;
    m_underTest = 0;
    m_rows.reserve(std::size_t(m_proxies.size()));
    for (int row = 0; row < m_proxies.size(); ++row) {
        const Proxy &proxy = m_proxies.at(row);
        auto entry = std::make_unique<Row>();
        entry->delayMember = m_families.getDelay(proxy.name, m_testUrl);
        entry->delay = entry->delayMember->get();
        if (entry->delay == 0)
            ++m_underTest;
        // Results arrive in bursts (a group test): one delivery per turn of
        // the event loop is enough for a repaint.
        entry->delayWatch = entry->delayMember->subscribe(
            [this, row](const std::optional<int> &next) { setDelay(row, next); },
            {.delivery = reactive::Delivery::queued});
        entry->description = proxy.type;
        if (isGroupTypeName(proxy.type)) {
            entry->descMember = m_families.getProxyDesc(proxy);
            entry->description = entry->descMember->get();
            entry->descWatch = entry->descMember->subscribe([this, row](const QString &next) {
                m_rows[std::size_t(row)]->description = next;
                const QModelIndex cell = index(row);
                emit dataChanged(cell, cell, {DescriptionRole});
            });
        }
        m_rows.push_back(std::move(entry));
    }
    if (wasUnderTest != (m_underTest > 0))
        emit underTestChanged(m_underTest > 0);
}

void ProxyGroupModel::setDelay(int row, const std::optional<int> &delay) {
    Row &entry = *m_rows[std::size_t(row)];
    if (entry.delay == delay)
        return;
    const bool wasAny = m_underTest > 0;
    m_underTest += (delay == 0 ? 1 : 0) - (entry.delay == 0 ? 1 : 0);
    entry.delay = delay;
    const QModelIndex cell = index(row);
    emit dataChanged(cell, cell, {DelayRole, Qt::AccessibleTextRole});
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
        if (row >= 0)
            emit dataChanged(index(row), index(row), {role});
    }
}

std::optional<int> ProxyGroupModel::delayAt(int row) const {
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return std::nullopt;
    return m_rows[std::size_t(row)]->delay;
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
    const Row &entry = *m_rows[std::size_t(row)];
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
