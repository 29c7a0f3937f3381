#pragma once

// Pictures from web addresses, without widgets: each is fetched through the
// app's request client (http or https only, cut off past the cap as it
// arrives) and decoded off the UI thread. A widget that shows one owns a
// fetcher and draws what it says; the wait is the fetcher's.

#include <QImage>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tw {

class PictureFetcher : public QObject {
    Q_OBJECT
public:
    explicit PictureFetcher(qint64 maxBytes, QObject *parent = nullptr);

    // Says `fetched` or `failed` for `address`, unless the fetcher is gone by then.
    [[nodiscard]] QCoro::Task<void> fetch(QString address);

signals:
    void fetched(const QString &address, const QImage &image);
    void failed(const QString &address, const QString &reason);

private:
    qint64 m_maxBytes;
};

} // namespace tw
