#pragma once

// The model of connection rows (live connections and recent requests),
// newest first, matched by id.

#include "models/clash_runtime.h"
#include "tabs/tools/live_list_model.h"

#include <functional>

namespace tw {

class DateTime;

class ConnectionRows : public LiveListModel<Connection, QString> {
    Q_OBJECT
public:
    // `now` words the age of a connection ("3 minutes Ago").
    explicit ConnectionRows(std::function<DateTime()> now, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    // "process · age", or only the age without a process name.
    static QString subtitleOf(const Connection &connection, const DateTime &now);

private:
    std::function<DateTime()> m_now;
};

} // namespace tw
