/*
 * Serves icons from a table of finished results and starts a download only for an address found
 * neither there nor among the running ones. fetch() runs as a detached coroutine, moves its
 * address from m_running to m_done and then emits fetched(). Failures take the same path with a
 * null image, so a waiting caller always gets an answer while the cache lives.
 */
#include "pages/shop/channel_icon_cache.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "system/request.h"

#include <QPointer>
#include <QUrl>

namespace tw {

ChannelIconCache::ChannelIconCache(QObject *parent)
    : QObject(parent) {}

std::optional<QImage> ChannelIconCache::icon(const QString &address) {
    if (const auto it = m_done.constFind(address); it != m_done.constEnd())
        return *it;
    if (m_running.contains(address))
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A refused address is answered with the null image on the spot, so fetched() is not emitted
    // for it.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        m_done.insert(address, QImage());
        return QImage();
    }
    // Marked before the fetch starts: one that ends at once removes the mark itself, and a later
    // insert would leave the address running for good.
    m_running.insert(address);
    spawnLogged(fetch(address), QStringLiteral("a payment method icon"));
    // The fetch may have ended already (an answer at hand).
    if (const auto it = m_done.constFind(address); it != m_done.constEnd())
        return *it;
    return std::nullopt;
}

QCoro::Task<void> ChannelIconCache::fetch(QString address) {
    QPointer<ChannelIconCache> self(this);
    QImage image;
    try {
        // Capped as it arrives: an answer that states no length is cut off
        // at the cap instead of being read whole (it raises).
        QCoro::Task<HttpResponse> getting =
            request().getFileResponseForUrl(QUrl(address, QUrl::StrictMode), kMaxIconBytes);
        const HttpResponse response = co_await getting;
        if (response.statusCode != 200)
            commonPrint().log(QStringLiteral("payment: a channel icon answered ") +
                              QString::number(response.statusCode));
        else if (!image.loadFromData(response.body))
            commonPrint().log(QStringLiteral("payment: a channel icon could not be read"));
    } catch (...) {
        commonPrint().log(QStringLiteral("payment: a channel icon could not be fetched: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    // The longer side becomes 64 whether that shrinks or enlarges: 128x32 gives 64x16, and 32x32
    // gives 64x64.
    if (!image.isNull())
        image = image.scaled(kKeptSide, kKeptSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Both tables are settled before the signal, so a slot that calls icon() already gets the
    // result.
    m_running.remove(address);
    m_done.insert(address, image);
    emit fetched(address, image);
}

} // namespace tw
