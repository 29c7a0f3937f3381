#pragma once

// The model of log rows, newest first, matched by each line's identity.

#include "models/log.h"
#include "tabs/tools/live_list_model.h"

namespace tw {

class LogRows : public LiveListModel<Log, Log> {
    Q_OBJECT
public:
    explicit LogRows(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace tw
