/*
 * Downloads a picture, checks the response, decodes it on another thread and reports the outcome
 * in one signal. Thrown errors and failed checks alike end up in `failure`, which picks the signal
 * after the try block. The fetcher may be destroyed during either wait, so the code between them
 * uses only locals.
 */
#include "ui_support/picture_fetcher.h"

#include "common/error_text.h"
#include "common/off_thread.h"
#include "system/request.h"

#include <QPointer>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

namespace tw {

PictureFetcher::PictureFetcher(qint64 maxBytes, QObject *parent)
    : QObject(parent)
    , m_maxBytes(maxBytes) {}

QCoro::Task<void> PictureFetcher::fetch(QString address) {
    QPointer<PictureFetcher> self(this);
    const qint64 maxBytes = m_maxBytes;
    std::optional<QString> failure;
    QImage image;
    try {
        // Refused unless http or https; cut off while it arrives: a picture
        // past the cap is never held whole.
        QCoro::Task<HttpResponse> fetching =
            request().getFileResponseForUrl(QUrl(address), maxBytes);
        const HttpResponse response = co_await fetching;
        if (response.statusCode < 200 || response.statusCode >= 300)
            throw std::runtime_error("HTTP " + std::to_string(response.statusCode));
        const QByteArray bytes = response.body;
        if (bytes.size() > maxBytes) {
            // Whole MiB by integer division: a cap of 5242880 bytes reads as 5, and one below 1
            // MiB as 0.
            failure = QStringLiteral("larger than %1 MiB").arg(maxBytes / (1024 * 1024));
        } else {
            auto decoding = runOffThread([bytes] { return QImage::fromData(bytes); });
            image = co_await decoding;
            if (image.isNull())
                failure = QStringLiteral("not an image");
        }
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // The QPointer is null once the fetcher is destroyed; emitting then would use a dead object.
    if (!self)
        co_return;
    if (failure)
        emit failed(address, *failure);
    else
        emit fetched(address, image);
}

} // namespace tw
