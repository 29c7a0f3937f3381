#pragma once

// The cards of one group page as an item model. A member that is a group
// listens to its own delay and description (both follow that group's
// choice). The proxies, thousands in a large group, share one watch: once
// per turn of the event loop after any result was recorded, the model reads
// the delays of the proxies the store says changed (all of them when it no
// longer knows) and tells the view the span of rows that changed, so a burst
// of results costs one repaint, and showing a page makes no state per card.
// The model listens to its group's choice and pin; nothing rebuilds the list
// but a new member list.

#include "enum/enums.h"
#include "models/clash_runtime.h"

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class AppStore;
class DelayDataSource;
class StateFamilies;

class ProxyGroupModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        TypeRole,        // the engine's type name
        DescriptionRole, // "<type>(<resolved>)" for a member that is a group, else the type
        DelayRole,       // int, invalid while never tested
        SelectedRole,    // bool: the member the group uses now
        PinnedRole,      // bool: a URLTest or Fallback group's stored choice
    };

    ProxyGroupModel(AppStore &store, QString groupName, QObject *parent = nullptr);
    ~ProxyGroupModel() override;

    const QString &groupName() const { return m_groupName; }
    GroupType groupType() const { return m_groupType; }
    ProxyCardType cardType() const { return m_cardType; }
    const std::optional<QString> &testUrl() const { return m_testUrl; }

    // Shows these members (already sorted and filtered) of a group of that
    // type; delays are read for the test URL.
    void setProxies(const QList<Proxy> &proxies, GroupType groupType, ProxyCardType cardType,
                    const std::optional<QString> &testUrl);
    const Proxy &proxyAt(int row) const { return m_proxies.at(row); }
    std::optional<int> delayAt(int row) const;
    int rowOf(const QString &name) const;
    // Whether any card shows a test under way (its spinner turns).
    bool anyUnderTest() const { return m_underTest > 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

signals:
    void underTestChanged(bool any);

private:
    // What a card shows beside its proxy, by value: a page holds thousands.
    struct Row {
        std::optional<int> delay;
        QString description;
        bool group = false;
    };
    // The watches of a member that is a group (few in a page).
    struct MemberGroupWatch;
    void watchRows();
    void setDelay(int row, const std::optional<int> &delay);
    // Reads the proxies' delays again (those the store recorded since the
    // last look, or all) and tells the span that changed.
    enum class Refresh { changed, everything };
    void refreshDelays(Refresh scope);
    void countUnderTest(const std::optional<int> &before, const std::optional<int> &after);
    void setMarked(std::optional<QString> &mark, const std::optional<QString> &next, int role);

    const StateFamilies &m_families;
    DelayDataSource &m_delays;
    QString m_groupName;
    GroupType m_groupType = GroupType::Selector;
    ProxyCardType m_cardType = ProxyCardType::expand;
    std::optional<QString> m_testUrl;
    QList<Proxy> m_proxies;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<MemberGroupWatch>> m_memberWatches;
    QHash<QString, int> m_rowByName;
    std::optional<QString> m_selected;
    std::optional<QString> m_pinned;
    int m_underTest = 0;
    // The store's revision when the rows' delays were last read.
    std::uint64_t m_seenRevision = 0;
    struct GroupWatch;
    std::unique_ptr<GroupWatch> m_groupWatch;
};

} // namespace tw
