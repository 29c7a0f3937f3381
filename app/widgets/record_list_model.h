#pragma once

// A list model over records the page replaces as a whole (orders, traffic
// records): one row a record, painted by the page's own delegate. A row's
// display and accessible text is the record's spokenText, so a screen reader
// reads the card the delegate paints.

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <utility>

namespace tw {

template <typename Record> class RecordListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<Record> records) {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    const QList<Record> &records() const { return m_records; }

    // The record of a row of this model; null for any other index.
    const Record *recordAt(const QModelIndex &index) const {
        if (!index.isValid() || index.model() != this || index.row() < 0 ||
            index.row() >= m_records.size())
            return nullptr;
        return &m_records[index.row()];
    }
    // The same for an index of any model (what a delegate is handed).
    static const Record *recordOf(const QModelIndex &index) {
        const auto *model = dynamic_cast<const RecordListModel *>(index.model());
        return model ? model->recordAt(index) : nullptr;
    }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_records.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        const Record *record = recordAt(index);
        if (!record || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return spokenText(*record);
    }

protected:
    // A row's text for the display and accessible roles.
    virtual QString spokenText(const Record &record) const = 0;

private:
    QList<Record> m_records;
};

} // namespace tw
