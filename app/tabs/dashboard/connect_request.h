#pragma once

// The connect button's request, without widgets: the connect or disconnect
// call handed in by the page, awaited, and its end told with the failure's
// text (none when it went through). The button owns it and draws the
// engine's state once it ends.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

class ConnectRequest : public QObject {
    Q_OBJECT
public:
    using UpdateStatus = std::function<QCoro::Task<void>(bool isStart)>;

    explicit ConnectRequest(UpdateStatus updateStatus, QObject *parent = nullptr);

    // Says `finished` unless the request is gone by then; the failure is logged.
    [[nodiscard]] QCoro::Task<void> run(bool isStart);

signals:
    void finished(bool isStart, const std::optional<QString> &failure);

private:
    UpdateStatus m_updateStatus;
};

} // namespace tw
