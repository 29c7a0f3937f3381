#include "tabs/tools/connection_rows.h"

#include "common/date_ext_l10n.h"
#include "tabs/tools/live_row_delegate.h"

namespace tw {

ConnectionRows::ConnectionRows(std::function<DateTime()> now, QObject *parent)
    : LiveListModel([](const Connection &c) -> const QString & { return c.id; }, parent)
    , m_now(std::move(now)) {
    // The byte counters move all the time and are not shown on a row.
    setLooksSame([](const Connection &a, const Connection &b) {
        return a.id == b.id && a.start == b.start && a.metadata == b.metadata &&
               a.chains == b.chains;
    });
}

QString ConnectionRows::subtitleOf(const Connection &connection, const DateTime &now) {
    const QString age = lastUpdateTimeDesc(connection.start, now);
    const QString process = connection.metadata.process;
    return process.isEmpty() ? age : process + QStringLiteral(" · ") + age;
}

QVariant ConnectionRows::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Connection &connection = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return connection.desc();
    case LiveRowDelegate::SubtitleRole:
        return subtitleOf(connection, m_now ? m_now() : DateTime::now());
    case LiveRowDelegate::ChipsRole:
        return QStringList(connection.chains);
    case LiveRowDelegate::CopyTextRole:
        return QStringList{connection.desc(),
                           subtitleOf(connection, m_now ? m_now() : DateTime::now()),
                           connection.chains.join(QStringLiteral(" · "))}
            .join(QLatin1Char('\n'));
    default:
        return {};
    }
}

} // namespace tw
