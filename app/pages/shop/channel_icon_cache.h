#pragma once

// The payment channels' icons, by address, fetched once each and kept for
// as long as the cache lives (the app keeps one for its life; the screen
// context hands it to the payment page). Only http and https addresses are
// fetched, and a download ends as soon as it passes 256 KiB, stated length or
// not; an icon that fails, or an address refused, is kept as a null image so
// that nothing asks again.
//
//     if (std::optional<QImage> icon = cache->icon(address)) use(*icon);
//     else connect(cache, &ChannelIconCache::fetched, ...);   // once it is in

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class ChannelIconCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxIconBytes = 256 * 1024;
    // The longest side kept, in pixels (twice the card's 32 for sharp
    // drawing at scale 2).
    static constexpr int kKeptSide = 64;

    explicit ChannelIconCache(QObject *parent = nullptr);

    // The icon of `address` once fetched (null when it failed or was
    // refused); none while its fetch runs, which this call starts the first
    // time an address is asked for.
    std::optional<QImage> icon(const QString &address);

signals:
    // The fetch of `address` has ended with `image` (null when it failed).
    void fetched(const QString &address, const QImage &image);

private:
    [[nodiscard]] QCoro::Task<void> fetch(QString address);

    QHash<QString, QImage> m_done;
    QSet<QString> m_running;
};

} // namespace tw
